#include "platform/marks_history.h"

#include <algorithm>

namespace platform {

MarksHistory::Taken MarksHistory::take(int first, int count)
{
    Taken t{first, {}};
    for (int line = first; line < first + count; ++line) {
        const unsigned k = line < m_marks.line_count() ? m_marks.marks_on(line) & m_kinds : 0;
        if (k) m_marks.remove_marks(line, k);
        t.kinds.push_back(k);
    }
    return t;
}

void MarksHistory::deleting(const DeletedSpan& span)
{
    m_last_taken.reset();
    if (span.last_line <= span.first_line) return;   // no line start goes
    int first = span.first_line + 1, last = span.last_line;
    if (span.from_line_start) {
        // Whole lines go from the first one; the last one stays unless its text goes
        // whole too (it then remains as an empty line no one marked).
        first = span.first_line;
        if (span.to_line_start || !span.to_line_end) last = span.last_line - 1;
    }
    m_last_taken = take(first, last - first + 1);
}

int MarksHistory::add(Step s)
{
    command_ran();
    const int id = m_next++;
    m_steps.emplace(id, std::move(s));
    return 2 * id;
}

MarksHistory::Step* MarksHistory::step_of(int token)
{
    const auto it = m_steps.find(token / 2);
    return token < 0 || it == m_steps.end() ? nullptr : &it->second;
}

std::optional<int> MarksHistory::record_deletion()
{
    if (!m_last_taken) return std::nullopt;
    Step s{m_last_taken->first, std::move(m_last_taken->kinds), {}, true};
    m_last_taken.reset();
    return add(std::move(s));
}

int MarksHistory::take_lines(int first, int count)
{
    Taken t = take(first, count);
    return add(Step{t.first, std::move(t.kinds), {}, false});
}

int MarksHistory::give(int token, const std::function<int(int)>& target_of)
{
    Step* s = step_of(token);
    if (!s) return -1;
    s->targets.clear();
    for (std::size_t i = 0; i < s->kinds.size(); ++i)
        s->targets.push_back(target_of(s->first + static_cast<int>(i)));
    put_on_targets(*s);
    return token | 1;
}

void MarksHistory::put_on_targets(const Step& s)
{
    for (std::size_t i = 0; i < s.kinds.size(); ++i)
        if (s.kinds[i] && s.targets[i] >= 0 && s.targets[i] < m_marks.line_count())
            m_marks.add_marks(s.targets[i], s.kinds[i]);
}

void MarksHistory::give_back(const Step& s)
{
    for (std::size_t i = 0; i < s.kinds.size(); ++i) {
        const int line = s.first + static_cast<int>(i);
        if (s.kinds[i] && line < m_marks.line_count()) m_marks.add_marks(line, s.kinds[i]);
    }
}

void MarksHistory::undone(int token)
{
    Step* s = step_of(token);
    if (!s) return;
    if (token % 2 == 1) {
        // The moved lines go back with the marks they carry now, set or cleared since
        // included; lines that were merged into one give back what they brought.
        std::vector<int> places;
        for (int t : s->targets)
            if (t >= 0) places.push_back(t);
        std::sort(places.begin(), places.end());
        const bool one_to_one = std::adjacent_find(places.begin(), places.end()) == places.end();
        for (std::size_t i = 0; i < s->targets.size(); ++i) {
            const int t = s->targets[i];
            if (t < 0 || t >= m_marks.line_count()) continue;
            const unsigned k = m_marks.marks_on(t) & m_kinds;
            if (one_to_one) s->kinds[i] = k;
            if (k) m_marks.remove_marks(t, k);
        }
        return;
    }
    if (!s->undone) ++m_undone;
    s->undone = true;
    if (s->after_deletion) m_pending = token / 2;
    else give_back(*s);
}

void MarksHistory::redone(int token)
{
    Step* s = step_of(token);
    if (!s) return;
    if (token % 2 == 1) {
        put_on_targets(*s);
        return;
    }
    if (s->undone) --m_undone;
    s->undone = false;
    // Taken again: what stands on the lines now, the deletion's own or the command's.
    Taken t;
    if (!s->after_deletion) t = take(s->first, static_cast<int>(s->kinds.size()));
    else if (m_last_taken) t = std::move(*m_last_taken);
    else return;
    m_last_taken.reset();
    s->first = t.first;
    s->kinds = std::move(t.kinds);
}

void MarksHistory::text_restored()
{
    if (!m_pending) return;
    if (const auto it = m_steps.find(*m_pending); it != m_steps.end()) give_back(it->second);
    m_pending.reset();
}

void MarksHistory::command_ran()
{
    if (m_undone == 0) return;
    std::erase_if(m_steps, [](const auto& s) { return s.second.undone; });
    m_undone = 0;
}

void MarksHistory::clear()
{
    m_steps.clear();
    m_undone = 0;
    m_last_taken.reset();
    m_pending.reset();
}

}   // namespace platform
