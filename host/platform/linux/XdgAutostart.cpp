#include "host/platform/linux/XdgAutostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

namespace parlevo::host {

namespace {

// Characters that make an Exec argument need quotes.
constexpr QStringView kReservedCharacters = u" \t\n\"'\\><~|&;$*?#()`";
// Characters that need a backslash inside the quotes.
constexpr QStringView kQuotedEscapes = u"\"`$\\";

} // namespace

QString desktopEntryExecArgument(const QString& argument) {
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        needsQuotes = needsQuotes || kReservedCharacters.contains(c);
    }
    QString quoted;
    if (needsQuotes) {
        quoted += u'"';
        for (const QChar c : argument) {
            if (kQuotedEscapes.contains(c)) {
                quoted += u'\\';
            }
            quoted += c;
        }
        quoted += u'"';
    } else {
        quoted = argument;
    }
    // A literal percent sign would start a field code.
    quoted.replace(u'%', QStringLiteral("%%"));

    // The key's value is a string, whose own escapes are read before the
    // quotes are.
    QString value;
    for (const QChar c : std::as_const(quoted)) {
        switch (c.unicode()) {
        case u'\\':
            value += QStringLiteral("\\\\");
            break;
        case u'\n':
            value += QStringLiteral("\\n");
            break;
        case u'\t':
            value += QStringLiteral("\\t");
            break;
        case u'\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

QString XdgAutostart::defaultEntryPath() {
    // Only an absolute XDG_CONFIG_HOME counts; anything else means the
    // default.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config)) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    QString name = QGuiApplication::desktopFileName();
    if (name.isEmpty()) {
        name = QCoreApplication::applicationName();
    }
    if (!name.endsWith(QStringLiteral(".desktop"))) {
        name += QStringLiteral(".desktop");
    }
    return QDir(config).filePath(QStringLiteral("autostart/") + name);
}

XdgAutostart::XdgAutostart(QString entryPath, QString name, QStringList command)
    : m_entryPath(std::move(entryPath))
    , m_name(std::move(name))
    , m_command(std::move(command)) {}

QByteArray XdgAutostart::entry() const {
    QStringList exec;
    for (const QString& argument : m_command) {
        exec.append(desktopEntryExecArgument(argument));
    }
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(m_name, exec.join(u' '));
    return text.toUtf8();
}

bool XdgAutostart::isEnabled() const {
    return QFileInfo::exists(m_entryPath);
}

std::optional<QString> XdgAutostart::setEnabled(bool enabled) {
    if (!enabled) {
        if (QFileInfo::exists(m_entryPath) && !QFile::remove(m_entryPath)) {
            return QStringLiteral("Could not remove the autostart entry.");
        }
        return std::nullopt;
    }
    if (!QDir().mkpath(QFileInfo(m_entryPath).absolutePath())) {
        return QStringLiteral("Could not create the autostart folder.");
    }
    // Written whole or not at all: the desktop never starts half an entry.
    QSaveFile file(m_entryPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry()) < 0 || !file.commit()) {
        return QStringLiteral("Could not write the autostart entry.");
    }
    return std::nullopt;
}

} // namespace parlevo::host
