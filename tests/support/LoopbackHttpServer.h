#pragma once

#include "tests/support/SpinUntil.h"

#include <QHash>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace TestSupport {

// An HTTP server on 127.0.0.1 for tests of code that talks to web services: a route
// table of scripted or computed replies and a log of every request. It also serves as
// the HTTP proxy of a QNetworkAccessManager, so that a request for any host name (such
// as "http://api.openai.com/…") reaches it with that host. Runs on the thread's event
// loop. Plain HTTP, or HTTPS when made with a TLS configuration (then it is no proxy).
class LoopbackHttpServer
{
public:
    struct Request {
        QByteArray method;
        QString host;
        QString path;
        QUrlQuery query;
        // Names in lower case.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;

        [[nodiscard]] bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
        [[nodiscard]] QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
        [[nodiscard]] nlohmann::json json() const
        {
            return nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        }
    };
    struct Reply {
        int status = 200;
        QByteArray body {};
        QByteArray contentType = "application/json";
        // Never answered: the client waits until it gives up.
        bool hang = false;
        // The connection is closed without an answer.
        bool drop = false;
        QList<std::pair<QByteArray, QByteArray>> headers {};
        // Answered after this long, on the event loop's timer.
        int delayMilliseconds = 0;
        // The answer breaks off after its headers and the connection closes. Unlike a
        // drop, which a client resends on a reused connection, this fails the exchange.
        bool cutShort = false;
        // Claimed in Content-Length instead of the body's size; the connection then stays open.
        std::optional<qint64> declaredLength {};
        // Sent without Content-Length, the end of the body marked by closing the connection.
        bool unsized = false;
        // Kept unanswered until releaseHeld().
        bool held = false;
    };
    using Handler = std::function<Reply(const Request &)>;

    // `port` 0: one the system picks. A port that is taken leaves the server not listening
    // (port() 0).
    explicit LoopbackHttpServer(std::optional<QSslConfiguration> tls = std::nullopt, quint16 port = 0)
    {
        if (tls) {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(*tls);
            m_server = std::move(server);
            m_scheme = QStringLiteral("https");
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        m_server->listen(QHostAddress::LocalHost, port);
        m_port = m_server->serverPort();
        // After the TLS handshake, for a secure server.
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
    }

    [[nodiscard]] quint16 port() const { return m_server->serverPort(); }

    // The server goes away as a killed one does: every open connection is cut and new ones
    // are refused, until it listens again on the same port.
    void stopListening()
    {
        m_server->close();
        for (const QPointer<QTcpSocket> &socket : std::exchange(m_sockets, {})) {
            if (socket)
                socket->abort();
        }
    }
    bool listenAgain() { return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, m_port); }
    [[nodiscard]] QUrl url(const QString &path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(m_scheme).arg(port()).arg(path));
    }
    [[nodiscard]] QNetworkProxy proxy() const
    {
        return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port());
    }

    // Requests for this host (any, when empty) and path go to the handler.
    void route(const QString &host, const QString &path, Handler handler)
    {
        m_routes[{ host, path }] = std::move(handler);
    }
    // The replies in turn, the last one again once they run out.
    void script(const QString &host, const QString &path, std::vector<Reply> replies)
    {
        auto remaining = std::make_shared<std::vector<Reply>>(std::move(replies));
        route(host, path, [remaining](const Request &) {
            Reply next = remaining->front();
            if (remaining->size() > 1)
                remaining->erase(remaining->begin());
            return next;
        });
    }
    // Every request without a route of its own.
    void fallback(Handler handler) { m_fallback = std::move(handler); }

    [[nodiscard]] const std::vector<Request> &log() const { return m_log; }
    [[nodiscard]] std::vector<Request> requestsTo(const QString &path) const
    {
        std::vector<Request> found;
        for (const Request &request : m_log) {
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }
    void clearLog() { m_log.clear(); }

    // Answers the held requests, in the order they came.
    void releaseHeld()
    {
        auto held = std::move(m_held);
        m_held.clear();
        for (auto &[socket, reply] : held) {
            if (socket)
                write(socket, reply);
        }
    }
    [[nodiscard]] std::size_t heldCount() const { return m_held.size(); }

    // Runs the event loop until `count` requests arrived.
    bool waitForRequests(std::size_t count, int milliseconds = 10'000)
    {
        return spinUntil([&] { return m_log.size() >= count; }, milliseconds);
    }

    // --- Replies in the shapes cloud models give ---

    static Reply json(const nlohmann::json &value, int status = 200)
    {
        return { status, QByteArray::fromStdString(value.dump()) };
    }
    static Reply text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain")
    {
        return { status, body, contentType };
    }
    // {"outputs": [...]} as text.
    static std::string outputsText(const QStringList &outputs)
    {
        nlohmann::json array = nlohmann::json::array();
        for (const QString &output : outputs)
            array.push_back(output.toStdString());
        return nlohmann::json { { "outputs", array } }.dump();
    }
    static Reply chatReply(const std::string &content)
    {
        return json({ { "choices",
            nlohmann::json::array({ { { "message", { { "role", "assistant" }, { "content", content } } } } }) } });
    }
    // The documented reply of OpenAI's Responses API: a reasoning item, then the message
    // whose content holds the text (no top-level "output_text", which only SDKs add).
    static Reply responsesReply(const std::string &outputText)
    {
        return json({ { "id", "resp_test" }, { "object", "response" }, { "status", "completed" },
            { "output",
                nlohmann::json::array({ { { "type", "reasoning" }, { "id", "rs_test" },
                                            { "summary", nlohmann::json::array() } },
                    { { "type", "message" }, { "id", "msg_test" }, { "status", "completed" }, { "role", "assistant" },
                        { "content",
                            nlohmann::json::array({ { { "type", "output_text" }, { "text", outputText },
                                { "annotations", nlohmann::json::array() } } }) } } }) } });
    }
    static Reply messagesReply(const std::string &text)
    {
        return json({ { "content", nlohmann::json::array({ { { "type", "text" }, { "text", text } } }) } });
    }

    // The inputs of a translation request in any style: the user message's JSON.
    static nlohmann::json userContent(const Request &request)
    {
        const nlohmann::json body = request.json();
        const nlohmann::json *messages = nullptr;
        if (body.contains("messages"))
            messages = &body.at("messages");
        else if (body.contains("input"))
            messages = &body.at("input");
        if (!messages)
            return nlohmann::json();
        for (const auto &message : *messages) {
            if (message.value("role", "") == "user")
                return nlohmann::json::parse(message.value("content", ""), nullptr, false);
        }
        return nlohmann::json();
    }
    // A model that answers every request, in the style its path asks for, with
    // `translate` of each input.
    static Handler translator(std::function<QString(const QString &input, const QString &target)> translate)
    {
        return [translate = std::move(translate)](const Request &request) {
            const nlohmann::json content = userContent(request);
            QStringList outputs;
            const QString target = QString::fromStdString(content.value("targetLanguage", ""));
            for (const auto &input : content.value("inputs", nlohmann::json::array()))
                outputs.append(translate(QString::fromStdString(input.get<std::string>()), target));
            const std::string answer = outputsText(outputs);
            if (request.path.endsWith(QLatin1String("/responses")))
                return responsesReply(answer);
            if (request.path.endsWith(QLatin1String("/messages")))
                return messagesReply(answer);
            return chatReply(answer);
        };
    }

private:
    void serve(QTcpSocket *socket)
    {
        m_sockets.erase(std::remove(m_sockets.begin(), m_sockets.end(), nullptr), m_sockets.end());
        m_sockets.emplace_back(socket);
        // A reply's headers and body go out without waiting for the client's acknowledgement.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            for (;;) {
                const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                Request request;
                const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
                const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
                request.method = requestLine.value(0);
                QByteArray target = requestLine.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const QByteArray line = lines[i].trimmed();
                    const qsizetype colon = line.indexOf(':');
                    if (colon > 0)
                        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
                }
                const qsizetype length = request.headers.value("content-length", "0").toLongLong();
                if (buffer->size() < headerEnd + 4 + length)
                    return;
                request.body = buffer->mid(headerEnd + 4, length);
                buffer->remove(0, headerEnd + 4 + length);
                // A proxy request names the whole address; a direct one only the path.
                const QUrl url = target.startsWith('/') ? QUrl(QStringLiteral("http://")
                                     + QString::fromUtf8(request.header("host")) + QString::fromUtf8(target))
                                                        : QUrl(QString::fromUtf8(target));
                request.host = url.host();
                request.path = url.path();
                request.query = QUrlQuery(url);
                m_log.push_back(request);
                answer(socket, request);
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void answer(QTcpSocket *socket, const Request &request)
    {
        const Handler *handler = nullptr;
        if (const auto found = m_routes.find({ request.host, request.path }); found != m_routes.end())
            handler = &found->second;
        else if (const auto any = m_routes.find({ QString(), request.path }); any != m_routes.end())
            handler = &any->second;
        const Reply reply = handler ? (*handler)(request) : m_fallback ? m_fallback(request) : text(404, "no route");
        if (reply.held) {
            m_held.emplace_back(socket, reply);
            return;
        }
        if (reply.delayMilliseconds > 0) {
            QTimer::singleShot(reply.delayMilliseconds, socket, [socket, reply] { write(socket, reply); });
            return;
        }
        write(socket, reply);
    }

    static void write(QTcpSocket *socket, const Reply &reply)
    {
        if (reply.hang)
            return;
        if (reply.drop) {
            socket->abort();
            return;
        }
        if (reply.cutShort) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4096\r\n\r\n{");
            socket->disconnectFromHost();
            return;
        }
        QByteArray out
            = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\nContent-Type: " + reply.contentType + "\r\n";
        if (reply.unsized)
            out += "Connection: close\r\n";
        else
            out += "Content-Length: " + QByteArray::number(reply.declaredLength.value_or(reply.body.size())) + "\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += "\r\n" + reply.body;
        socket->write(out);
        if (reply.unsized)
            socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> m_server;
    quint16 m_port = 0;
    std::vector<QPointer<QTcpSocket>> m_sockets;
    QString m_scheme = QStringLiteral("http");
    std::map<std::pair<QString, QString>, Handler> m_routes;
    Handler m_fallback;
    std::vector<std::pair<QPointer<QTcpSocket>, Reply>> m_held;
    std::vector<Request> m_log;
};

} // namespace TestSupport
