#include "platform/source_editor_widget.h"
#include "tests/platform/ui/line_model.h"
#include "tests/platform/ui/marked_pane.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

// An assembly's error marks were a mark of the control on every line with an error, in
// both panes: 850,000 errors held about 120 MB of marks. The source pane keeps the
// lines in one list, which follows them as the text changes, and marks only the lines
// on screen. The list is checked against a plain model of the rule over seeded random
// edits: a line keeps its mark with its first character; lines an insertion makes are
// unmarked; a line whose start a deletion removes loses its mark; a command that
// changes lines in place (Tab, Shift+Tab, Comment, Uncomment, Format Code, Replace All)
// leaves each its mark.
namespace {

using platform::SourceEditor;

using line_model::Line;

class Model {
public:
    std::vector<Line> lines;
    std::set<int> marked;   // ids

    explicit Model(const std::string& text)
    {
        for (std::size_t p = 0;;) {
            const std::size_t e = text.find("\r\n", p);
            lines.push_back({next_id++, text.substr(p, e == std::string::npos ? e : e - p),
                             e == std::string::npos ? "" : "\r\n"});
            if (e == std::string::npos) break;
            p = e + 2;
        }
    }
    std::string text() const { return line_model::text_of(lines); }
    long start(int line) const { return line_model::start_of(lines, line); }
    // The line holding `pos`: from its start to the end of its text.
    int line_at(long pos) const { return line_model::line_at(lines, pos); }
    void remove(long a, long b)
    {
        const int la = line_at(a), lb = line_at(b);
        const long sa = start(la), sb = start(lb);
        const int kept = la < lb && a == sa ? lines[lb].id : lines[la].id;
        const Line merged{kept,
                          lines[la].text.substr(0, static_cast<std::size_t>(a - sa))
                              + lines[lb].text.substr(static_cast<std::size_t>(b - sb)),
                          lines[lb].end};
        lines.erase(lines.begin() + la, lines.begin() + lb + 1);
        lines.insert(lines.begin() + la, merged);
    }
    void insert(long p, const std::string& t)
    {
        const int l = line_at(p);
        const auto off = static_cast<std::size_t>(p - start(l));
        std::vector<Line> pieces;
        for (std::size_t q = 0;;) {
            const std::size_t e = t.find("\r\n", q);
            pieces.push_back({0, t.substr(q, e == std::string::npos ? e : e - q),
                              e == std::string::npos ? "" : "\r\n"});
            if (e == std::string::npos) break;
            q = e + 2;
        }
        if (pieces.size() == 1) {
            lines[l].text.insert(off, t);
            return;
        }
        const Line old = lines[l];
        std::vector<Line> made;
        made.push_back({off == 0 ? next_id++ : old.id, old.text.substr(0, off) + pieces[0].text,
                        pieces[0].end});
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i)
            made.push_back({next_id++, pieces[i].text, pieces[i].end});
        made.push_back(
            {off == 0 ? old.id : next_id++, pieces.back().text + old.text.substr(off), old.end});
        lines.erase(lines.begin() + l);
        lines.insert(lines.begin() + l, made.begin(), made.end());
    }
    std::vector<int> marked_lines() const
    {
        std::vector<int> out;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
            if (marked.count(lines[i].id)) out.push_back(i + 1);
        return out;
    }

private:
    int next_id = 1;
};

// The lines the control itself marks as errors.
std::vector<int> control_marks(const SourceEditor& p)
{
    std::vector<int> out;
    const unsigned mask = 1u << SourceEditor::error_line;
    for (int l = p.markerFindNext(0, mask); l >= 0; l = p.markerFindNext(l + 1, mask))
        out.push_back(l + 1);
    return out;
}

TEST(ErrorMarks, FollowTheirLinesByTheRuleAndAreMarkedInTheControlOnlyOnScreen)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto pick = [&random](int n) {
            return std::uniform_int_distribution<int>(0, n - 1)(random);
        };
        std::string text;
        for (int i = 0; i < 60; ++i) text += "\tLD A," + std::to_string(i) + "\r\n";
        text += "\tEND";
        Model model(text);
        SourceEditor pane;
        pane.resize(500, 200);   // a few lines on screen
        pane.show();
        pane.load_file_bytes(QByteArray::fromStdString(text), false);
        std::vector<int> lines;
        for (int i = 0; i < 61; ++i)
            if (pick(3) == 0) {
                lines.push_back(i + 1);
                model.marked.insert(model.lines[static_cast<std::size_t>(i)].id);
            }
        pane.set_error_lines(lines);
        const auto caret_place = [&](long p) {
            const std::string t = model.text();
            return p == 0 || p >= static_cast<long>(t.size())
                   || !(t[static_cast<std::size_t>(p - 1)] == '\r'
                        && t[static_cast<std::size_t>(p)] == '\n');
        };
        const auto place = [&] {
            const long length = static_cast<long>(model.text().size());
            if (pick(3) == 0) return model.start(pick(static_cast<int>(model.lines.size())));
            long p;
            do p = pick(static_cast<int>(length) + 1);
            while (!caret_place(p));
            return p;
        };
        // Lines [la, lb] of the model made `now`, each the same line.
        const auto relay = [&model](int la, int lb, const std::vector<std::string>& now) {
            for (int l = la; l <= lb; ++l) model.lines[l].text = now[l - la];
        };
        const auto texts = [&model](int la, int lb) {
            std::vector<std::string> t;
            for (int l = la; l <= lb; ++l) t.push_back(model.lines[l].text);
            return t;
        };
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            const int kind = pick(10);
            if (kind >= 6) {   // a command that changes lines in place
                long a = place(), b = place();
                if (a > b) std::swap(a, b);
                const int la = model.line_at(a);
                int lb = model.line_at(b);
                if (lb > la && model.start(lb) == b) --lb;   // a line it ends at the start of
                const int last = static_cast<int>(model.lines.size()) - 1;
                pane.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(a), b);
                if (kind == 6 && lb > la) {   // Tab or Shift+Tab over the lines
                    const bool forwards = pick(2) == 0;
                    QTest::keyClick(&pane, forwards ? Qt::Key_Tab : Qt::Key_Backtab,
                                    forwards ? Qt::NoModifier : Qt::ShiftModifier);
                    std::vector<std::string> now;
                    for (const std::string& l : texts(la, lb))
                        now.push_back(line_model::indented(l, forwards));
                    relay(la, lb, now);
                } else if (kind == 7) {   // Comment or Uncomment over the lines
                    pane.select_whole_lines();
                    relay(la, lb, line_model::toggled(texts(la, lb)));
                    std::string now;
                    for (int l = la; l <= lb; ++l)
                        now += model.lines[l].text + (l < lb ? model.lines[l].end : "");
                    if (!pane.selected_text().isEmpty())
                        pane.set_selected_text(
                            QString::fromLatin1(now.data(), static_cast<qsizetype>(now.size())));
                } else if (kind == 8) {   // Format Code: every line re-laid
                    std::vector<std::string> now;
                    for (const std::string& l : texts(0, last))
                        now.push_back(line_model::relaid(l));
                    relay(0, last, now);
                    pane.rewrite_text(model.text());
                } else {   // Replace All
                    static const char* const pairs[][2] = {{"ld", "LDX"}, {",", ", "}, {"x", ""}};
                    const auto& r = pairs[pick(3)];
                    pane.replace_all(QString::fromLatin1(r[0]), QString::fromLatin1(r[1]));
                    line_model::replaced_all(model.lines, r[0], r[1]);
                }
            } else if (kind < 3) {
                std::string t;
                const int parts = pick(4);
                for (int i = 0; i <= parts; ++i) {
                    if (i > 0) t += "\r\n";
                    t += std::string(static_cast<std::size_t>(pick(4)), 'x');
                }
                const long p = place();
                pane.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(p),
                                   t.c_str());
                model.insert(p, t);
            } else {
                long a = place(), b = place();
                if (a > b) std::swap(a, b);
                pane.SendScintilla(QsciScintillaBase::SCI_DELETERANGE,
                                   static_cast<unsigned long>(a), b - a);
                model.remove(a, b);
            }
            ASSERT_EQ(pane.editor_bytes().toStdString(), model.text());
            ASSERT_EQ(pane.error_lines(), model.marked_lines());
            if (pick(5) == 0) pane.goto_line(1 + pick(pane.lines()));
            QCoreApplication::processEvents();
            // The control marks exactly the listed lines on screen.
            std::vector<int> on_screen;
            const int first = pane.first_visible_line(), last = first + pane.lines_on_screen();
            for (int l : pane.error_lines())
                if (l >= first && l <= last) on_screen.push_back(l);
            ASSERT_EQ(control_marks(pane), on_screen);
        }
        // A text put in whole drops them.
        pane.set_editor_bytes("\tNOP\r\n");
        EXPECT_TRUE(pane.error_lines().empty());
        EXPECT_TRUE(control_marks(pane).empty());
    }
}

// Three lines with errors, bookmarked too, selected whole and changed in place by a
// command: each keeps its error mark beside its bookmark, Go To Next Error reaches all
// three, and Undo and Redo keep them. (Tab kept only the first, Comment the third,
// Format Code and Replace All none.)
TEST(ErrorMarks, StayOnTheLinesACommandChangesInPlace)
{
    const QByteArray text = "  LDD A,1  \r\n  LDD B,2\r\n  LDD C,3 \r\n\tNOP";
    struct Row {
        const char* what;
        std::function<void(SourceEditor&)> run;
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](SourceEditor& p) { QTest::keyClick(&p, k, m); };
    };
    const auto comment = [](SourceEditor& p) {
        p.select_whole_lines();
        QString t = p.selected_text();
        t.replace(QStringLiteral("  LDD"), QStringLiteral("  ;LDD"));
        p.set_selected_text(t);
    };
    const Row rows[] = {
        {"Tab", key(Qt::Key_Tab)},
        {"Shift+Tab", key(Qt::Key_Backtab, Qt::ShiftModifier)},
        {"Comment", comment},
        {"Format Code",
         [](SourceEditor& p) { p.rewrite_text("\tLDD A,1\r\n\tLDD B,2\r\n\tLDD C,3\r\n\tNOP"); }},
        {"Replace All LD by LDX",
         [](SourceEditor& p) { p.replace_all(QStringLiteral("LD"), QStringLiteral("LDX")); }},
    };
    const std::vector<int> three = {1, 2, 3};
    constexpr unsigned marked = (1u << SourceEditor::bookmark) | (1u << SourceEditor::error_line);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SourceEditor pane;
        marked_pane::load(pane, text, {marked, marked, marked});
        pane.SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL,
                           static_cast<long>(text.indexOf('\t')));
        r.run(pane);
        ASSERT_NE(pane.editor_bytes(), text);
        EXPECT_EQ(pane.error_lines(), three);
        EXPECT_EQ(pane.marker_lines(SourceEditor::bookmark), three);
        std::vector<int> reached;
        pane.goto_line(4);
        for (int i = 0; i < 3; ++i) {
            pane.goto_next_marked_line();
            reached.push_back(pane.caret_line());
        }
        EXPECT_EQ(reached, three);
        pane.undo_edit();
        EXPECT_EQ(pane.editor_bytes(), text);
        EXPECT_EQ(pane.error_lines(), three);
        pane.redo_edit();
        EXPECT_EQ(pane.error_lines(), three);
        EXPECT_EQ(pane.marker_lines(SourceEditor::bookmark), three);
    }
}

}   // namespace
