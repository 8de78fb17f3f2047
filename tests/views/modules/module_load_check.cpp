// Loads a module's library as the program does, in a process of its own, and prints what
// came of it: "loaded", or the reason. For the tests whose process must start with an
// environment of their own, such as LD_LIBRARY_PATH, which the system's loader reads once.
#include "platform/module_loader.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: module_load_check <library>\n", stderr);
        return 2;
    }
    QString error;
    const void* entry = platform::load_module_symbol(QString::fromLocal8Bit(argv[1]),
                                                     "corvantis_module_create", &error);
    std::fputs(entry ? "loaded" : error.toLocal8Bit().constData(), stdout);
    return 0;
}
