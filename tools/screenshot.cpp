// Saves a picture of a whole X display as PNG, to look at a program that
// runs unseen: without a display, scripts/run starts Pellora on a virtual one
// (Xvfb) and prints the command to use.
// Usage: screenshot DISPLAY FILE.png   (XAUTHORITY names the display's key)

#include <QByteArray>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: screenshot DISPLAY FILE.png\n");
        return 2;
    }
    qputenv("DISPLAY", argv[1]);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    if (shot.isNull()) {
        fprintf(stderr, "screenshot: display %s shows nothing to save\n", argv[1]);
        return 1;
    }
    if (!shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        fprintf(stderr, "screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
