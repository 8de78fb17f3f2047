#include "editor/autosave_options.h"
#include "platform/settings_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

// A hand-edited number of copies was taken as it stood: 0 made the numbering run
// past every copy, a million kept a million files. Both numbers are held to the
// ranges the "Auto Save" command asks for.
TEST(AutosaveOptions, StoredNumbersAreHeldToTheRangesTheCommandAsksFor)
{
    const editor::AutosaveKeys keys{"T Auto Save", "T Auto Save Interval", "T Auto Save Copies"};
    struct Case {
        int interval, copies;   // stored
        int read_interval, read_copies;
    };
    const Case cases[] = {{10, 3, 10, 3},
                          {3, 1, 3, 1},
                          {30, 10, 30, 10},
                          {2, 0, 3, 1},
                          {31, 11, 30, 10},
                          {-5, -2147483647, 3, 1},
                          {2147483647, 1000000, 30, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " " + std::to_string(c.copies));
        QTemporaryDir dir;
        const platform::SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        store.save_setting_long(keys.interval, c.interval);
        store.save_setting_long(keys.copies, c.copies);
        const editor::AutosaveOptions o = editor::read_autosave_options(store, keys);
        EXPECT_EQ(o.interval, c.read_interval);
        EXPECT_EQ(o.copies, c.read_copies);
    }
}

}   // namespace
