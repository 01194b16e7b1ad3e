/*
 * Holds the list of permission names and turns sets of them into request-checked, ordered and
 * stored forms. The list in all() is the base for the rest: it decides which names are valid and
 * in what order they come out. A request's names pass through parseList, while encode and decode
 * convert between a list and one comma-separated string.
 */
#include "devservice/domain/Permissions.h"

#include "devservice/http/ServiceError.h"

#include <QJsonObject>

namespace devservice::permissions {

// Stored strings hold these names as they are, so renaming one here leaves earlier stored values
// with a name that ordered() drops.
const QStringList& all() {
    static const QStringList names = {"Administrator",
                                      "ManageServerSettings",
                                      "CreateInvites",
                                      "ManageInvites",
                                      "CreateChannels",
                                      "EditChannels",
                                      "DeleteChannels",
                                      "ManageChannelOrder",
                                      "ManageRoles",
                                      "KickMembers",
                                      "MuteMembers",
                                      "MoveMembers",
                                      "ManageMessages",
                                      "AddReactions",
                                      "ManageReactions",
                                      "ManageCustomEmoji",
                                      "UseExternalEmoji",
                                      "BanMembers",
                                      "TimeoutMembers",
                                      "ViewChannel",
                                      "SendMessages",
                                      "ReadMessageHistory",
                                      "Connect",
                                      "Speak",
                                      "Stream"};
    return names;
}

bool isKnown(const QString& name) {
    return all().contains(name);
}

QStringList everyoneDefaults() {
    return {"CreateInvites", "AddReactions", "UseExternalEmoji",
            "ViewChannel",   "SendMessages", "ReadMessageHistory",
            "Connect",       "Speak",        "Stream"};
}

// The first unknown name ends the call, and the error carries the field and at most 64 characters
// of that name. Repeats collapse in the set, and ordered() then restores a fixed order that a QSet
// does not have.
QStringList parseList(const QStringList& names, const QString& field) {
    QSet<QString> set;
    for (const auto& name : names) {
        if (!isKnown(name))
            badRequest(QStringLiteral("permissions.unknown_permission"),
                       QStringLiteral("Unknown permission name."),
                       QJsonObject{{"field", field}, {"permission", name.left(64)}});
        set.insert(name);
    }
    return ordered(set);
}

// Walks the full list and not the set, so names outside all() are left out silently.
QStringList ordered(const QSet<QString>& names) {
    QStringList out;
    for (const auto& name : all()) {
        if (names.contains(name))
            out.append(name);
    }
    return out;
}

QString encode(const QStringList& names) {
    // Never a null string: an empty set is stored as '' and not as NULL.
    return names.isEmpty() ? QStringLiteral("") : names.join(QLatin1Char(','));
}

// Skipping empty parts makes '' an empty list and not a list with one empty name. Names are not
// checked against all() here.
QStringList decode(const QString& stored) {
    return stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace devservice::permissions
