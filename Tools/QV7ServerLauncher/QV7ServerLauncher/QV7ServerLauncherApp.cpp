// The launcher program: sets up the toolkit with the controls' fixed look,
// runs the main dialog modally and ends when it closes. A server the
// dialog started and did not stop keeps running.

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/QV7ServerLauncherDlg.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>

namespace launcher {

class CQV7ServerLauncherApp {
public:
    int run(int argc, char** argv)
    {
        QApplication app(argc, argv);
        app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette palette = app.style()->standardPalette();
        palette.setColor(QPalette::Window, QColor(240, 240, 240));
        palette.setColor(QPalette::Button, QColor(240, 240, 240));
        app.setPalette(palette);
        VivarUzuzedid::registerOptionItemKinds();

        CQV7ServerLauncherDlg dialog;
        if (!dialog.initDialog()) {
            std::fprintf(stderr, "the launcher's engine could not be set up\n");
            return 1;
        }
        dialog.exec();
        return 0;
    }
};

} // namespace launcher

int main(int argc, char** argv)
{
    launcher::CQV7ServerLauncherApp app;
    return app.run(argc, argv);
}
