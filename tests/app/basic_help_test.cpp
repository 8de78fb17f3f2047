#include "every_window.h"

#include "basicedit/basic_compiler_window.h"
#include "services/help/help_join.h"
#include "services/help/help_viewer_window.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {

// F1 of the BASIC window reaches the help viewer joined after it, as main() joins them.
struct BasicHelp : EveryWindow {
    services::HelpViewerWindow* viewer = services::install_help(ctx, windows, window.get(), &wheel);
    basicedit::BasicCompilerWindow* basic = window->findChild<basicedit::BasicCompilerWindow*>();
};

TEST_F(BasicHelp, F1OpensTheReferenceManualInTheHelpViewer)
{
    ASSERT_NE(basic, nullptr);
    basic->open_window();
    QAction* manual = basic->action(QStringLiteral("menumanual"));
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->isEnabled());
    manual->trigger();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->doc_kind(), services::DocKind::reference);
}

}   // namespace
