/*
 * Reports a file's type description and a square ARGB icon, both taken from Qt's MIME database and
 * icon theme. Both go through ShellMimeType: a file that exists is typed by Qt's full detection,
 * and a missing one by its extension alone. Getting an icon needs a GUI application, and the first
 * icon request in the process picks a fallback theme.
 */
#include "platform/win32/shell_file_info.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>

#include "platform/win32/device_context.h"

namespace {

QMimeType ShellMimeType(const char* path) {
    QString name = QString::fromLocal8Bit(path ? path : "");
    QFileInfo info(name);
    QMimeDatabase database;
    if (info.exists())
        return database.mimeTypeForFile(info);
    return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
}

// Without a desktop session the platform names no theme; the desktop's default theme serves.
void ShellChooseIconTheme() {
    // The theme is checked only on the first call, even if nothing could be chosen then.
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != "hicolor")
        return;
    for (const QString& path : QIcon::themeSearchPaths())
        if (QDir(path + "/Adwaita").exists()) {
            QIcon::setThemeName("Adwaita");
            return;
        }
}

}  // namespace

BOOL ShellGetTypeName(const char* path, CString& name) {
    QMimeType type = ShellMimeType(path);
    // Qt's default type and an invalid type both give an empty name, and the call still returns
    // TRUE.
    name = type.isValid() && !type.isDefault() ? type.comment().toLocal8Bit().constData() : "";
    return TRUE;
}

BOOL ShellGetFileIcon(const char* path, int size, std::vector<uint32_t>& argb) {
    if (size <= 0 || !EnsureGuiApplication())
        return FALSE;
    ShellChooseIconTheme();
    QMimeType type = ShellMimeType(path);
    if (!type.isValid())
        return FALSE;
    QIcon icon = QIcon::fromTheme(type.iconName());
    // A missing specific icon falls back to the type's generic icon name.
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        return FALSE;
    QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return FALSE;
    // The pixmap can come back at another size, so it is stretched to exactly size by size before
    // the copy.
    if (image.width() != size || image.height() != size)
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Pixels are stored row by row at index y * size + x, so size 16 fills 256 entries.
    argb.assign(size_t(size) * size_t(size), 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            argb[size_t(y) * size_t(size) + size_t(x)] = image.pixel(x, y);
    return TRUE;
}
