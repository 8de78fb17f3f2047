#include "platform/print_text_dialog.h"

#include <QFont>
#include <QProcess>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <iterator>

namespace {

QString run_tool(const QString& tool, const QStringList& args)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " not found on PATH (poppler-utils; scripts/setup)";
        return {};
    }
    QProcess p;
    p.start(path, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdf_pages(const QString& pdf)
{
    const QString info = run_tool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    ADD_FAILURE() << "no page count in pdfinfo output for " << pdf.toStdString();
    return -1;
}

// The text of each page, as pdftotext lays it out.
QStringList pdf_page_texts(const QString& pdf)
{
    const QStringList args = {QStringLiteral("-layout"), pdf, QStringLiteral("-")};
    QStringList pages = run_tool(QStringLiteral("pdftotext"), args).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

struct PdfPrint {
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/out.pdf");
    QPrinter printer{QPrinter::HighResolution};
    QFont font{QStringLiteral("DejaVu Sans Mono"), 10};

    explicit PdfPrint(int copies)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setCopyCount(copies);
    }
    // The document made in memory, written to `path` for the PDF tools: its pages.
    int print(const QString& title, const QString& text)
    {
        const platform::PrintedDocument d = platform::pdf_document(printer, font, title, text);
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(d.pdf.constData(), static_cast<std::streamsize>(d.pdf.size()));
        return d.pages;
    }
};

}   // namespace

TEST(PrintText, PdfHasTheHeaderFirstAndNoHeaderOnlyPage)
{
    // 200 lines run over several A4 pages; the last one has no line end.
    QString text;
    for (int i = 1; i <= 200; ++i)
        text += QStringLiteral("row\t%1").arg(i) + (i < 200 ? QStringLiteral("\r\n") : QString());
    PdfPrint out(1);
    const int printed = out.print(QStringLiteral("demo.asm"), text);
    ASSERT_GT(printed, 1);
    EXPECT_EQ(pdf_pages(out.path), printed);
    const QStringList pages = pdf_page_texts(out.path);
    ASSERT_EQ(pages.size(), printed);
    // pdftotext keeps the words of a line, not the exact run of blanks between them.
    EXPECT_EQ(pages[0].split(QLatin1Char('\n'))[0].simplified(), QStringLiteral("Page 1 demo.asm"));
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THAT(pages[i].toStdString(), testing::HasSubstr("row"));   // a body on each page
    }
    EXPECT_THAT(pages.back().simplified().toStdString(), testing::HasSubstr("row 200"));
}

TEST(PrintText, CopiesArePrintedOnceEachFromPageOne)
{
    PdfPrint out(2);
    EXPECT_EQ(out.print(QStringLiteral("t"), QStringLiteral("only line\r\n")), 2);
    const QStringList pages = pdf_page_texts(out.path);
    ASSERT_EQ(pages.size(), 2);
    for (const QString& p : pages) {
        EXPECT_EQ(p.split(QLatin1Char('\n'))[0].simplified(), QStringLiteral("Page 1 t"));
        EXPECT_THAT(p.toStdString(), testing::HasSubstr("only line"));
    }
}

// Printing from the help viewer cut every paragraph at the right margin. A line
// of 500 characters comes back from the PDF with all of its words, in order.
TEST(PrintText, ALongLineIsWrappedWithAllItsWords)
{
    QStringList words;
    QString line;
    for (int i = 0; line.size() < 500; ++i) {
        words += QStringLiteral("w%1x").arg(i);
        line += words.back() + QLatin1Char(' ');
    }
    line.chop(1);
    PdfPrint out(1);
    ASSERT_EQ(out.print(QStringLiteral("t"), line), 1);
    const QStringList pages = pdf_page_texts(out.path);
    ASSERT_EQ(pages.size(), 1);
    QStringList lines = pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    lines.removeFirst();          // the header
    EXPECT_GT(lines.size(), 3);   // 500 characters do not fit one A4 line
    EXPECT_EQ(lines.join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts), words);
}

// A printer set to a PDF file opened the file by its name when painted on. It is not
// painted on: the file is the program's save's, and print_text neither makes nor opens it.
TEST(PrintText, APrinterSetToAFileIsNotPaintedOn)
{
    PdfPrint out(1);
    EXPECT_EQ(platform::print_text(out.printer, out.font, QStringLiteral("t"), QStringLiteral("x")),
              0);
    EXPECT_FALSE(std::filesystem::exists(out.path.toStdString()));
}
