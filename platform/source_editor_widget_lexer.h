#pragma once

#include "platform/source_tokens.h"

#include <Qsci/qscilexercustom.h>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Colours assembler or BASIC lines: keywords, comments, numbers, strings and a
// BASIC source's assembler lines.
class SourceLexer : public QsciLexerCustom {
public:
    SourceLexer(QObject* parent, bool basic);

    const char* language() const override;
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // Styles properly what of the skipped stretches is now on screen.
    void restyle_visible();
    // Text changed at pos: everything after it is styled again anyway.
    void text_changed(long pos);

    KeywordSet keywords;
    bool basic() const { return m_basic; }

private:
    static constexpr long eager_limit = 256 * 1024;

    long line_start(long line) const;
    void forget_plain_from(long pos);
    void style_range(long from, long to);

    std::vector<StyledRun> m_runs;
    std::string m_styles;
    std::vector<std::pair<long, long>> m_plain;   // skipped, before the end of styling
    bool m_basic = false;
};

}   // namespace platform
