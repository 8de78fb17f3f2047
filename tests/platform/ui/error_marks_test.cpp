#include "platform/source_editor_widget.h"
#include "tests/platform/ui/line_model.h"

#include <QTest>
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
// unmarked; a line whose start a deletion removes loses its mark.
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
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            if (pick(2) == 0) {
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

}   // namespace
