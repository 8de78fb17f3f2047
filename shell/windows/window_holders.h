#pragma once

#include "shell/files/held_files.h"

namespace shell {

class WindowRegistry;

// The files the open windows of the registry hold: every open window that is a
// FileHolder holding a file.
class WindowHolders final : public FileHolders {
public:
    explicit WindowHolders(const WindowRegistry& windows) : m_windows(windows) {}
    QStringList held_files() const override;
    bool may_replace_files(AnswerToken token, const PlannedWrites& writes,
                           const QString& command) override;
    void file_replaced(const Written& written, const platform::ReachedFolder& at,
                       AnswerToken token) override;
    void command_ended(AnswerToken token) override;

private:
    const WindowRegistry& m_windows;
};

}   // namespace shell
