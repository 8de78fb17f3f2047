#pragma once

#include "platform/message_style.h"

#include <optional>
#include <string>
#include <utility>

namespace shell {

// How a window shows a message: a notice goes to the timed pop-up unless
// "Show Confirmations" is "ON"; a box is always the modal message box.
enum class MsgKind { notice, box };

// A value, or the message the user is to see instead. Model code returns it;
// the windows show the message. A successful call may carry a message too
// (a size report, for instance).
template <class T>
struct Result {
    std::optional<T> value;
    std::string message;
    platform::MsgStyle style = platform::MsgStyle::plain;
    MsgKind kind = MsgKind::box;

    static Result ok(T v, std::string msg = {}, platform::MsgStyle s = platform::MsgStyle::plain,
                     MsgKind k = MsgKind::notice)
    {
        Result r;
        r.value = std::move(v);
        r.message = std::move(msg);
        r.style = s;
        r.kind = k;
        return r;
    }
    static Result fail(std::string msg, platform::MsgStyle s, MsgKind k)
    {
        Result r;
        r.message = std::move(msg);
        r.style = s;
        r.kind = k;
        return r;
    }
    explicit operator bool() const { return value.has_value(); }
};

}   // namespace shell
