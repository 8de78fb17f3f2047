#pragma once

#include "platform/source_editor_widget.h"

#include <QByteArray>
#include <QTest>
#include <gtest/gtest.h>

namespace corvantis_test {

// After a change of a pane whose text was last read or saved as `saved`: the
// pane's modified() says whether its text differs from `saved` after the change,
// after one more keystroke, and at every Undo back to the start of its history
// and every Redo forward again. A window's test passes its own pane.
inline void expect_modified_follows_text(platform::SourceEditor& pane, const QByteArray& saved)
{
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(pane.modified(), pane.editor_bytes() != saved) << pane.editor_bytes().data();
    };
    check("after the change");
    QTest::keyClicks(&pane, "k");
    EXPECT_TRUE(pane.modified()) << "after one more keystroke";
    for (int undo = 0; undo < 20 && pane.isUndoAvailable(); ++undo) {
        pane.undo_edit();
        check("after an Undo");
    }
    EXPECT_FALSE(pane.isUndoAvailable());
    for (int redo = 0; redo < 20 && pane.isRedoAvailable(); ++redo) {
        pane.redo_edit();
        check("after a Redo");
    }
    EXPECT_TRUE(pane.modified()) << "after every Redo, the keystroke's too";
}

}   // namespace corvantis_test
