#include "res/icons.h"

#include <QFile>

QIcon LoadResIcon(unsigned id)
{
    const QString path = QStringLiteral(":/lumvue/icons/icon%1.svg").arg(id);
    if (!QFile::exists(path))
        return QIcon();
    return QIcon(path);
}
