#include "tests/app/every_window.h"

#include "look/scaling_model.h"
#include "shell/windows/tool_window.h"
#include "views/memory_editor_grid_widget.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

using shell::Form;

struct Shown {
    QRect frame;
    QSize size;
    double font;
    QStringList lines;
};

TEST_F(EveryWindow, WindowsGroupAt150AndBackKeepsPlaceAndContent)
{
    window->load();
    window->show();
    for (const char* item : {"menueditor", "menuperipheral", "menuio"})
        window->action(QString::fromLatin1(item))->trigger();
    QApplication::processEvents();
    auto shown = [this](Form f) {
        QWidget* w = windows.window(f);
        QStringList lines;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (auto* g = dynamic_cast<views::ByteGridWidget*>(c)) lines = g->lines();
        QWidget* grid_or_self = w;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (dynamic_cast<views::ByteGridWidget*>(c)) grid_or_self = c;
        return Shown{w->frameGeometry(), w->size(), grid_or_self->font().pointSizeF(), lines};
    };
    const Form forms[] = {Form::memory_editor, Form::devices, Form::ports_editor};
    std::vector<Shown> before;
    for (Form f : forms) before.push_back(shown(f));

    look::save_scale_percent(store, look::ScaleGroup::windows, 150);
    windows.rescale_windows();
    QApplication::processEvents();
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(static_cast<int>(forms[i]));
        const Shown at150 = shown(forms[i]);
        EXPECT_GT(at150.size.width(), before[i].size.width());
        EXPECT_GT(at150.size.height(), before[i].size.height());
        // Up to 150 %, less where the window would pass 90 % of the screen.
        const double applied =
            dynamic_cast<shell::ToolWindow*>(windows.window(forms[i]))->look().scale_applied();
        EXPECT_GT(applied, 1.0);
        EXPECT_LE(applied, 1.5);
        EXPECT_NEAR(at150.font, before[i].font * applied, 0.05);
        EXPECT_EQ(at150.frame.topLeft(), before[i].frame.topLeft());
    }

    look::save_scale_percent(store, look::ScaleGroup::windows, 100);
    windows.rescale_windows();
    QApplication::processEvents();
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(static_cast<int>(forms[i]));
        const Shown back = shown(forms[i]);
        EXPECT_EQ(back.size, before[i].size);
        EXPECT_EQ(back.frame.topLeft(), before[i].frame.topLeft());
        EXPECT_EQ(back.font, before[i].font);
        EXPECT_EQ(back.lines, before[i].lines);
    }
}

}   // namespace
