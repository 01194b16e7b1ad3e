#pragma once

#include "client/chat/reactions/ReactionEndpoints.h"
#include "client/core/records/MessageRecords.h"
#include "client/core/records/ServerRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <optional>

namespace parlevo::chat {

// The reaction picker's custom emoji of one source (a server, or the user's
// own usable emoji in conversations). The list loads the first time the
// picker opens for its source and stays until the source changes; a failed
// load shows an empty list and is tried again at the next opening.
class CustomEmojiModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The picker's emoji belong to the reaction controller.")
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY stateChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        ImageUrlRole,
        // The name, with " • " and the emoji's server for one from another
        // server.
        TitleRole,
        // Shown under the name for an emoji from another server; else empty.
        SourceServerNameRole,
    };
    Q_ENUM(Role)

    explicit CustomEmojiModel(ReactionEndpoints::Emoji load, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_emoji.size()); }
    bool isLoading() const { return m_loading; }
    bool isEmpty() const { return !m_loading && m_emoji.isEmpty(); }

    // None: the picker has no source (no channel shown).
    void setSource(const std::optional<QString>& source);
    // The picker opened.
    Q_INVOKABLE void load();
    QCoro::Task<> loadOnce();
    // As a reaction names it.
    std::optional<core::CustomEmoji> emoji(const QString& id) const;

signals:
    void stateChanged();

private:
    void replace(QList<core::ServerEmoji> emoji);

    ReactionEndpoints::Emoji m_load;
    std::optional<QString> m_source;
    QList<core::ServerEmoji> m_emoji;
    bool m_loaded = false;
    bool m_loading = false;
    // Bumped by every change of source, so that an older answer is dropped.
    quint64 m_generation = 0;
};

} // namespace parlevo::chat
