#pragma once

#include <QMetaObject>
#include <QString>
#include <QtGlobal>
#include <memory>

class QNetworkReply;

// The cap on what one network reply may bring into memory, for every HTTP client of the
// application: a declared Content-Length above the cap is refused before the body is
// read, and a reply is aborted as soon as the bytes received pass it. Watches `reply`
// while it lives; the reply stays its caller's. Main thread.
class ReplySizeLimit
{
public:
    // A JSON reply of App Store Connect or a cloud model is a few kilobytes; 32 MB is ample.
    static constexpr qint64 jsonReplyBytes = 32LL * 1024 * 1024;

    explicit ReplySizeLimit(QNetworkReply *reply, qint64 limitBytes = jsonReplyBytes);
    ~ReplySizeLimit();
    ReplySizeLimit(const ReplySizeLimit &) = delete;
    ReplySizeLimit &operator=(const ReplySizeLimit &) = delete;

    // Whether the reply was (or, finished, would have been) cut off for its size.
    [[nodiscard]] bool exceeded() const;
    // What the user reads, for example "The reply is larger than 32 MB."
    [[nodiscard]] QString errorDescription() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    QMetaObject::Connection m_headers;
    QMetaObject::Connection m_progress;
};
