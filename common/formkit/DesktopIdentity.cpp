#include "common/formkit/DesktopIdentity.h"

#include <QGuiApplication>
#include <QIcon>

void setDesktopIdentity() {
    QGuiApplication::setDesktopFileName(kDesktopEntryName);
    // The packaged icon is scalable; Qt draws it only with its SVG icon engine. The built-in
    // picture needs none.
    const QIcon builtIn(QStringLiteral(":/icons/%1.png").arg(kDesktopEntryName));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(kDesktopEntryName, builtIn));
}
