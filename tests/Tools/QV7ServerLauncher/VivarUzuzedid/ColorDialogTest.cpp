// The colour dialog: its intensity bar and field, the colour fields found
// by their labels, the running flag and the move to the corner.

#include "VivarTestSupport.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColorDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>
#include <QTimer>

using namespace VivarUzuzedid;

namespace {

// The tests drive the colour dialog through its own widgets and compare them with the values it
// reports. Two of them call initDialog() directly and need no event loop; the other two run the
// dialog modally and act from a timer that fires inside its loop. The fixture's only member is the
// application object, which has to exist before any widget is made.
class ColorDialogTest : public ::testing::Test {
protected:
    vivartest::AppFirst app;
};

TEST_F(ColorDialogTest, IntensityBarAndField)
{
    // The bar runs backwards, at 600 minus 100 times the intensity: 2.5 gives 350 and 5.0 gives
    // 100. Moving it to 300 below therefore has to show 3.0.
    const std::tuple<float, int, const char*> cases[] = {{1.0f, 500, "1.0"}, {2.5f, 350, "2.5"}, {5.0f, 100, "5.0"}};
    for (const auto& [intensity, position, field] : cases) {
        CSuperColorDialog dialog(0, 0x112, nullptr, true, intensity);
        dialog.initDialog();
        EXPECT_EQ(dialog.trackBar()->value(), position);
        EXPECT_EQ(dialog.intensityField()->text(), field);
        EXPECT_TRUE(dialog.intensityField()->isReadOnly());
    }
    CSuperColorDialog dialog(0, 0x112, nullptr, true, 1.0f);
    dialog.initDialog();
    dialog.trackBar()->setValue(300);
    EXPECT_EQ(dialog.intensityField()->text(), "3.0");
    dialog.accept();
    EXPECT_FLOAT_EQ(dialog.intensity(), 3.0f);
}

TEST_F(ColorDialogTest, ColourFieldsFoundByLabel)
{
    CSuperColorDialog dialog(makeColor(1, 2, 3), 0x112, nullptr, false, 1.0f);
    dialog.initDialog();
    int r = 0, g = 0, b = 0;
    ASSERT_TRUE(dialog.readColor(r, g, b));
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(1, 2, 3));
    dialog.setColor(makeColor(255, 128, 0));
    // The first three line edits found are red, green and blue in that order, which the tests rely
    // on when they index this list.
    const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
    EXPECT_EQ(fields.at(0)->text(), "255");
    EXPECT_EQ(fields.at(1)->text(), "128");
    EXPECT_EQ(fields.at(2)->text(), "0");
    // A field holding -1 fails the read; an empty one reads 0.
    fields.at(1)->setText("-1");
    EXPECT_FALSE(dialog.readColor(r, g, b));
    fields.at(1)->setText("");
    EXPECT_TRUE(dialog.readColor(r, g, b));
    EXPECT_EQ(g, 0);
    // Without show-intensity the controls exist hidden.
    EXPECT_TRUE(dialog.trackBar()->isHidden());
    EXPECT_TRUE(dialog.intensityField()->isHidden());
}

TEST_F(ColorDialogTest, ModalRunSetsRunningAndMovesToTheCorner)
{
    for (bool show : {true, false}) {
        CSuperColorDialog dialog(0, 0x112, nullptr, show, 1.0f);
        // Starts away from the corner, so a position of (0, 0) can only come from the dialog
        // moving itself.
        dialog.move(40, 40);
        bool runningInside = false;
        QPoint placed;
        QSize size;
        // The timer fires once exec() is running its loop. It has to be set up beforehand, and it
        // must close the dialog, or exec() would not return.
        QTimer::singleShot(0, &dialog, [&] {
            runningInside = dialog.isRunning();
            placed = dialog.pos();
            size = dialog.size();
            dialog.reject();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_TRUE(runningInside);
        EXPECT_FALSE(dialog.isRunning());
        if (show) {
            EXPECT_EQ(placed, QPoint(0, 0));
            EXPECT_EQ(size, QSize(CSuperColorDialog::BaseWidth + 52, CSuperColorDialog::BaseHeight + 25));
        } else {
            EXPECT_NE(placed, QPoint(0, 0));
        }
    }
}

TEST_F(ColorDialogTest, OkTakesTheTypedColour)
{
    CSuperColorDialog dialog(makeColor(9, 9, 9), 0x112, nullptr, false, 1.0f);
    int hookCalls = 0;
    dialog.hook = [&] { ++hookCalls; };
    QTimer::singleShot(0, &dialog, [&] {
        // Index 2 is the blue field, so 9, 9, 9 becomes 9, 9, 77 once accept() has read the
        // fields.
        dialog.findChildren<QLineEdit*>().at(2)->setText("77");
        dialog.accept();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.color(), makeColor(9, 9, 77));
    // Only a lower bound, as the number of calls is not part of what is tested. The check after it
    // shows that the dialog drops its hook when the run ends.
    EXPECT_GT(hookCalls, 0);
    EXPECT_FALSE(dialog.hook);
}

} // namespace
