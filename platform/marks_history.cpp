#include "platform/marks_history.h"

#include "platform/plain_text.h"

#include <algorithm>

namespace platform {

namespace {

// `b` cut after each line end: the pieces with their line ends, the last without
// (empty when `b` ends in a line end).
std::vector<std::string_view> pieces_of(std::string_view b)
{
    std::vector<std::string_view> out;
    for (std::size_t from = 0;;) {
        const std::size_t end = text::line_end(b, from);
        const std::size_t n = text::line_end_length(b, end);
        if (n == 0) {
            out.push_back(b.substr(from));
            return out;
        }
        out.push_back(b.substr(from, end + n - from));
        from = end + n;
    }
}

}   // namespace

std::vector<unsigned> LineMarks::take_marks(int first, int count, unsigned kinds)
{
    std::vector<unsigned> taken(static_cast<std::size_t>(std::max(count, 0)), 0u);
    const int end = std::min(first + count, line_count());
    for (int line = std::max(first, 0); line < end; ++line) {
        const unsigned k = marks_on(line) & kinds;
        if (!k) continue;
        remove_marks(line, k);
        taken[static_cast<std::size_t>(line - first)] = k;
    }
    return taken;
}

void LineMarks::give_marks(int first, const std::vector<unsigned>& kinds)
{
    const int count = line_count();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const int line = first + static_cast<int>(i);
        if (kinds[i] && line >= 0 && line < count) add_marks(line, kinds[i]);
    }
}

void MarkedLines::assign(std::vector<int> lines, int line_count)
{
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::erase_if(lines, [line_count](int l) { return l < 0 || l >= line_count; });
    m_lines = std::move(lines);
}

bool MarkedLines::has(int line) const
{
    return std::binary_search(m_lines.begin(), m_lines.end(), line);
}

void MarkedLines::add(int line)
{
    const auto at = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    if (at == m_lines.end() || *at != line) m_lines.insert(at, line);
}

void MarkedLines::remove(int line)
{
    const auto at = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    if (at != m_lines.end() && *at == line) m_lines.erase(at);
}

void MarkedLines::take(int first, int count, unsigned bit, std::vector<unsigned>& kinds)
{
    const auto from = std::lower_bound(m_lines.begin(), m_lines.end(), first);
    const auto to = std::lower_bound(from, m_lines.end(), first + count);
    for (auto l = from; l != to; ++l) kinds[static_cast<std::size_t>(*l - first)] |= bit;
    m_lines.erase(from, to);
}

void MarkedLines::give(int first, const std::vector<unsigned>& kinds, unsigned bit)
{
    // Put in as one run and merged: many lines cost one pass over the list.
    const std::size_t kept = m_lines.size();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] & bit) m_lines.push_back(first + static_cast<int>(i));
    if (m_lines.size() == kept) return;
    std::inplace_merge(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(kept),
                       m_lines.end());
    m_lines.erase(std::unique(m_lines.begin(), m_lines.end()), m_lines.end());
}

void MarkedLines::lines_put_in(int from, int count)
{
    if (count <= 0) return;
    for (auto l = std::lower_bound(m_lines.begin(), m_lines.end(), from); l != m_lines.end(); ++l)
        *l += count;
}

void MarkedLines::lines_joined(int line, int count)
{
    if (count <= 0) return;
    const auto from = std::upper_bound(m_lines.begin(), m_lines.end(), line);
    const auto to = std::upper_bound(from, m_lines.end(), line + count);
    if (from == to) {
        for (auto l = to; l != m_lines.end(); ++l) *l -= count;
        return;
    }
    // The joined lines' marks are the line's own now.
    const bool had = from != m_lines.begin() && *(from - 1) == line;
    for (auto l = to; l != m_lines.end(); ++l) *l -= count;
    const auto rest = m_lines.erase(had ? from : from + 1, to);
    if (!had) *(rest - 1) = line;
}

void MarksHistory::RemovedLines::add(std::string_view line, const Removed& r)
{
    m_entries.push_back({m_bytes.size(), line.size(), r, false});
    m_bytes.append(line);
    m_sorted.clear();
}

void MarksHistory::RemovedLines::append(RemovedLines&& more)
{
    if (m_entries.empty()) {
        *this = std::move(more);
        return;
    }
    for (std::size_t e = 0; e < more.m_entries.size(); ++e)
        if (!more.m_entries[e].used) add(more.bytes_of(e), more.m_entries[e].removed);
}

void MarksHistory::RemovedLines::set_record(int record)
{
    for (Entry& e : m_entries) e.removed.record = record;
}

void MarksHistory::RemovedLines::sort()
{
    m_sorted.resize(m_entries.size());
    for (std::size_t e = 0; e < m_sorted.size(); ++e) m_sorted[e] = e;
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [this](std::size_t a, std::size_t b) { return bytes_of(a) < bytes_of(b); });
    m_run_used.assign(m_sorted.size(), 0);
    for (std::size_t run = 0; run < m_sorted.size();) {
        std::size_t end = run;
        while (end < m_sorted.size() && bytes_of(m_sorted[end]) == bytes_of(m_sorted[run])) ++end;
        while (run + m_run_used[run] < end && m_entries[m_sorted[run + m_run_used[run]]].used)
            ++m_run_used[run];
        run = end;
    }
}

std::optional<MarksHistory::Removed> MarksHistory::RemovedLines::take(std::string_view line)
{
    // A move puts its lines down in the order it took them: the next one, mostly.
    while (m_next < m_entries.size() && m_entries[m_next].used) ++m_next;
    std::size_t found = m_next;
    if (found == m_entries.size() || bytes_of(found) != line) {
        if (m_sorted.empty()) sort();
        const auto run =
            std::lower_bound(m_sorted.begin(), m_sorted.end(), line,
                             [this](std::size_t e, std::string_view l) { return bytes_of(e) < l; });
        if (run == m_sorted.end()) return std::nullopt;
        const std::size_t first = static_cast<std::size_t>(run - m_sorted.begin());
        std::size_t& used = m_run_used[first];
        while (first + used < m_sorted.size() && m_entries[m_sorted[first + used]].used) ++used;
        if (first + used == m_sorted.size() || bytes_of(m_sorted[first + used]) != line)
            return std::nullopt;
        found = m_sorted[first + used];
    }
    m_entries[found].used = true;
    return m_entries[found].removed;
}

std::vector<unsigned> MarksHistory::take(int first, int count)
{
    return m_marks.take_marks(first, count, m_kinds);
}

unsigned MarksHistory::take_line(int line)
{
    if (line < 0 || line >= m_marks.line_count()) return 0;
    const unsigned k = m_marks.marks_on(line) & m_kinds;
    if (k) m_marks.remove_marks(line, k);
    return k;
}

void MarksHistory::give(int first, const std::vector<unsigned>& kinds)
{
    m_marks.give_marks(first, kinds);
}

unsigned* MarksHistory::slot(int record, int index)
{
    const auto it = m_records.find(record);
    if (it == m_records.end() || index < 0 || index >= static_cast<int>(it->second.kinds.size()))
        return nullptr;
    return &it->second.kinds[static_cast<std::size_t>(index)];
}

int MarksHistory::add(Record r)
{
    const int id = m_next++;
    m_records.emplace(id, std::move(r));
    return id;
}

void MarksHistory::command_runs()
{
    // What was undone can no longer be redone.
    if (m_undone == 0) return;
    std::erase_if(m_records, [](const auto& r) { return r.second.undone; });
    m_undone = 0;
}

void MarksHistory::move_begins()
{
    m_pool = {};
    m_moving = true;
}

void MarksHistory::move_ends()
{
    m_pool = {};
    m_moving = false;
}

std::optional<int> MarksHistory::rewriting(int first, int before, int after, bool recording)
{
    command_runs();
    std::optional<int> token;
    if (recording) {
        Record r;
        r.kind = Kind::rewrite;
        r.first = first;
        r.before = before;
        r.after = after;
        token = add(std::move(r));
    }
    begin_pass(token.value_or(-1), first, before, after);
    return token;
}

void MarksHistory::begin_pass(int record, int first, int from, int to)
{
    m_pass = Pass{record, first, from, to, take(first, from)};
}

void MarksHistory::end_pass()
{
    if (!m_pass) return;
    const Pass p = std::move(*m_pass);
    m_pass.reset();
    const int paired = std::min(p.from, p.to);
    give(p.first, std::vector<unsigned>(p.kinds.begin(), p.kinds.begin() + paired));
    const auto it = m_records.find(p.record);
    if (it == m_records.end()) return;
    // The lines one side has beyond the other: out of the text with their marks, or
    // back with them.
    std::vector<unsigned>& kept = it->second.kinds;
    if (p.from > p.to) {
        kept.assign(p.kinds.begin() + paired, p.kinds.end());
    } else {
        give(p.first + paired, kept);
        kept.clear();
    }
}

void MarksHistory::deleting(const Deletion& d, ChangeBy by)
{
    if (m_pass) return;
    // From a line start the lines up to the last are deleted whole; from inside a
    // line the lines after it up to the last lose their starts.
    m_taken_first = d.from_line_start ? d.first_line : d.first_line + 1;
    m_taken = take(m_taken_first, d.last_line - d.first_line);
    // The line that stays, once the control has merged the others into it.
    m_staying_line = d.first_line;
    m_staying = d.first_line < m_marks.line_count()
                    ? m_marks.marks_on(d.from_line_start ? d.last_line : d.first_line) & m_kinds
                    : 0;
    m_deleting = {};
    if (by != ChangeBy::command || !m_moving) return;
    // A line the move left behind that this deletion removes is no longer there.
    if (LastLine* l = m_pool.last ? &*m_pool.last : nullptr; l && !l->taken) {
        if (l->line >= m_taken_first && l->line < m_taken_first + static_cast<int>(m_taken.size()))
            m_pool.last.reset();
        else if (l->line >= m_taken_first + static_cast<int>(m_taken.size()))
            l->line -= static_cast<int>(m_taken.size());
    }
    const std::vector<std::string_view> pieces = pieces_of(d.bytes);
    if (static_cast<int>(pieces.size()) != d.last_line - d.first_line + 1) return;
    // What a move may put down again: the pieces with a line end, the first the rest
    // of a line whose start stays unless the deletion starts at a line start, the
    // others whole lines ...
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (i == 0 && !d.from_line_start) {
            m_deleting.whole.add(pieces[i], {0, -1, 0, false});
            continue;
        }
        const int index = d.first_line + static_cast<int>(i) - m_taken_first;
        m_deleting.whole.add(pieces[i], {m_taken[static_cast<std::size_t>(index)], -1, index});
    }
    // ... and the last line of the text, whole, without a line end.
    const std::string_view last = pieces.back();
    if (d.ends_text && !last.empty() && (pieces.size() > 1 || d.from_line_start)) {
        LastLine l{std::string(last), d.first_line, false, {}};
        if (!d.from_line_start) {
            const int index = d.last_line - m_taken_first;
            l.taken = true;
            l.removed = {m_taken[static_cast<std::size_t>(index)], -1, index};
        }
        m_deleting.last = std::move(l);
    }
}

std::optional<int> MarksHistory::deleted(ChangeBy by, bool recording)
{
    if (m_pass) return std::nullopt;
    if (m_staying && m_staying_line < m_marks.line_count())
        m_marks.add_marks(m_staying_line, m_staying);
    if (by != ChangeBy::command) return std::nullopt;
    command_runs();
    std::optional<int> token;
    if (recording && !m_taken.empty()) {
        Record r;
        r.first = m_taken_first;
        r.kinds = m_taken;
        token = add(std::move(r));
        m_deleting.whole.set_record(*token);
        if (m_deleting.last) m_deleting.last->removed.record = *token;
    }
    m_pool.whole.append(std::move(m_deleting.whole));
    if (m_deleting.last) m_pool.last = std::move(m_deleting.last);
    m_deleting = {};
    return token;
}

void MarksHistory::shift_last_line(const Insertion& i)
{
    // The line the insertion starts in stays where it is unless the insertion starts
    // at its start, before its first character.
    LastLine* l = m_pool.last ? &*m_pool.last : nullptr;
    if (l && !l->taken && (i.first_line < l->line || (i.first_line == l->line && i.at_line_start)))
        l->line += i.lines_added;
}

std::optional<int> MarksHistory::inserted(const Insertion& i, ChangeBy by, bool recording)
{
    if (m_pass) return std::nullopt;
    if (by == ChangeBy::undo) {
        // The text a command deleted is back: so are the marks it took.
        if (m_pending) {
            if (const auto it = m_records.find(*m_pending); it != m_records.end())
                give(it->second.first, it->second.kinds);
            m_pending.reset();
        }
        return std::nullopt;
    }
    if (by == ChangeBy::redo) return std::nullopt;
    command_runs();
    // The lines it made: after the line it starts in, or before it at its start.
    const int made_first = i.at_line_start ? i.first_line : i.first_line + 1;
    Record r;
    r.kind = Kind::insertion;
    r.first = made_first;
    r.kinds.assign(static_cast<std::size_t>(i.lines_added), 0u);
    const std::vector<std::string_view> pieces =
        m_pool.empty() ? std::vector<std::string_view>{} : pieces_of(i.bytes);
    if (!pieces.empty() && static_cast<int>(pieces.size()) == i.lines_added + 1) {
        // A whole line the move removed, landing at a line start, is that line again;
        // landing inside a line, it is put down there, joined.
        std::vector<unsigned> put(pieces.size() - 1, 0u);
        for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
            const std::optional<Removed> found = m_pool.whole.take(pieces[k]);
            if (!found || !found->whole || (k == 0 && !i.at_line_start)) continue;
            const Removed& moved = *found;
            const int line = i.first_line + static_cast<int>(k);
            put[k] = moved.kinds;
            if (moved.record >= 0)
                r.moved.push_back({line - made_first, moved.record, moved.index});
        }
        give(i.first_line, put);   // in one pass: a move of many lines costs one
        // The last line moved without a line end: only where it was is it a line again.
        if (m_pool.last && pieces.back() == m_pool.last->bytes) {
            const LastLine l = *m_pool.last;
            m_pool.last.reset();
            const bool whole = (pieces.size() > 1 || i.at_line_start) && i.ends_text;
            const int line = i.first_line + static_cast<int>(pieces.size()) - 1;
            if (whole && l.taken && line >= made_first && line < made_first + i.lines_added) {
                if (l.removed.kinds) m_marks.add_marks(line, l.removed.kinds);
                if (l.removed.record >= 0)
                    r.moved.push_back({line - made_first, l.removed.record, l.removed.index});
            } else if (!whole && !l.taken) {
                const int left =
                    l.line
                    + (i.first_line < l.line || (i.first_line == l.line && i.at_line_start)
                           ? i.lines_added
                           : 0);
                r.left = LeftLine{left, take_line(left), 0};
            }
        }
    }
    shift_last_line(i);
    if (!recording || (i.lines_added == 0 && !r.left)) return std::nullopt;
    return add(std::move(r));
}

void MarksHistory::undone(int token)
{
    const auto it = m_records.find(token);
    if (it == m_records.end()) return;
    Record& r = it->second;
    if (r.kind == Kind::rewrite && m_pass && m_pass->record == token) {
        end_pass();   // the token before the change: the change is undone
        return;
    }
    if (!r.undone) ++m_undone;
    r.undone = true;
    if (r.kind == Kind::rewrite) {
        begin_pass(token, r.first, r.after, r.before);
        return;
    }
    if (r.kind == Kind::deletion) {
        m_pending = token;   // given back once the text is back
        return;
    }
    // The lines it made go: they take their marks out of the text, a moved line back
    // to where it came from.
    r.kinds = take(r.first, static_cast<int>(r.kinds.size()));
    for (const Link& l : r.moved) {
        unsigned& kinds = r.kinds[static_cast<std::size_t>(l.line)];
        if (unsigned* s = slot(l.record, l.index)) *s = kinds;
        kinds = 0;
    }
    if (r.left) {
        r.left->fresh = take_line(r.left->line);
        if (r.left->taken) m_marks.add_marks(r.left->line, r.left->taken);
    }
}

void MarksHistory::redone(int token)
{
    const auto it = m_records.find(token);
    if (it == m_records.end()) return;
    Record& r = it->second;
    if (r.kind == Kind::rewrite && m_pass && m_pass->record == token) {
        end_pass();   // the token after the change: the change is redone
        return;
    }
    if (r.undone) --m_undone;
    r.undone = false;
    if (r.kind == Kind::rewrite) {
        begin_pass(token, r.first, r.before, r.after);
        return;
    }
    if (r.kind == Kind::deletion) {
        // Taken again: what stands on the lines now.
        r.first = m_taken_first;
        r.kinds = m_taken;
        return;
    }
    if (r.left) {
        r.left->taken = take_line(r.left->line);
        if (r.left->fresh) m_marks.add_marks(r.left->line, r.left->fresh);
    }
    std::vector<unsigned> kinds = r.kinds;
    for (const Link& l : r.moved)
        if (const unsigned* s = slot(l.record, l.index))
            kinds[static_cast<std::size_t>(l.line)] = *s;
    give(r.first, kinds);
}

void MarksHistory::forget(unsigned kinds)
{
    for (auto& [id, r] : m_records) {
        for (unsigned& k : r.kinds) k &= ~kinds;
        if (r.left) {
            r.left->taken &= ~kinds;
            r.left->fresh &= ~kinds;
        }
    }
}

void MarksHistory::clear()
{
    m_records.clear();
    m_undone = 0;
    m_pending.reset();
    m_pool = {};
    m_deleting = {};
    m_taken.clear();
    m_pass.reset();
}

}   // namespace platform
