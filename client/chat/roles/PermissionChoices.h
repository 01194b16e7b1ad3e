#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <qqmlintegration.h>

namespace parlevo::chat {

// One permission as the editors list it: its name and the catalogue keys of
// its label and description.
struct PermissionChoice {
    Q_GADGET
    QML_VALUE_TYPE(permissionChoice)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString labelKey MEMBER labelKey CONSTANT)
    Q_PROPERTY(QString descriptionKey MEMBER descriptionKey CONSTANT)

public:
    QString name;
    QString labelKey;
    QString descriptionKey;
};

// One group of the full override editor: its texts and the catalogue
// indices of its permissions.
struct PermissionGroupChoice {
    Q_GADGET
    QML_VALUE_TYPE(permissionGroupChoice)
    Q_PROPERTY(QString titleKey MEMBER titleKey CONSTANT)
    Q_PROPERTY(QString bodyKey MEMBER bodyKey CONSTANT)
    Q_PROPERTY(QList<int> indices MEMBER indices CONSTANT)

public:
    QString titleKey;
    QString bodyKey;
    QList<int> indices;
};

// Every permission in catalogue order.
QList<PermissionChoice> permissionChoices();
// The five groups, each listing catalogue indices.
QList<PermissionGroupChoice> permissionGroupChoices();

} // namespace parlevo::chat
