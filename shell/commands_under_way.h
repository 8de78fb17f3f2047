#pragma once

#include <QObject>

namespace shell {

// The commands that yield to the event loop while they work (an assembly, a
// compilation, the outside assembler). The windows they work in are still in use
// until they return, so a close of the main window that arrives meanwhile waits
// until the last of them has ended.
class CommandsUnderWay : public QObject {
    Q_OBJECT
public:
    // One command under way for as long as the hold lives.
    class Hold {
    public:
        explicit Hold(CommandsUnderWay& commands);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CommandsUnderWay& m_commands;
    };

    bool any() const { return m_count > 0; }
    // The program is to end once the commands have: one that only waits for what
    // informs (its notices shown out) stops waiting and ends now.
    void ask_end() { emit end_asked(); }

signals:
    void all_ended();
    void end_asked();

private:
    int m_count = 0;
};

}   // namespace shell
