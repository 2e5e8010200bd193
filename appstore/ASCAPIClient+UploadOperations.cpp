/*
 * Carries out the upload operations that App Store Connect hands out for a file, each sending a
 * slice of the data to a given address. An operation is decoded from JSON, its range is checked
 * against the data, and the request is shaped as a multipart form, a raw body or a request without
 * a body. Each operation retries on its own. A batch runs its operations side by side, waits for
 * all of them and then reports the failure that came first.
 */
#include "appstore/ASCAPIClient.h"
#include "appstore/ASCJson.h"
#include "platform/TaskOutcome.h"

#include <QUuid>
#include <algorithm>

namespace {

// Used for both request headers and form fields, as the two have the same shape. Order and
// duplicates are kept, and one entry without a name or value fails the whole list.
QList<ASCAPIClient::UploadOperation::Header> ascDecodeHeaders(const nlohmann::json &list, const char *what)
{
    QList<ASCAPIClient::UploadOperation::Header> headers;
    for (const auto &entry : ASCJson::array(list, what)) {
        (void)ASCJson::object(entry, what);
        headers.append({ ASCJson::requiredString(entry, "name"), ASCJson::requiredString(entry, "value") });
    }
    return headers;
}

// Writes the form fields first and the file slice last. A blank line separates each part's headers
// from its content, and the final boundary ends with two extra dashes to close the form.
QByteArray ascMultipartBody(
    const QByteArray &boundary, const QList<ASCAPIClient::UploadOperation::Header> &fields, const QByteArray &slice)
{
    QByteArray body;
    for (const auto &field : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + field.name.toUtf8() + "\"\r\n\r\n";
        body += field.value.toUtf8() + "\r\n";
    }
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"upload.png\"\r\n";
    body += "Content-Type: image/png\r\n\r\n";
    body += slice + "\r\n";
    body += "--" + boundary + "--\r\n";
    return body;
}

// A retry's wait as its progress line says it, from the nanoseconds the wait is taken in.
QString ascSeconds(double seconds)
{
    // Cuts the value to whole nanoseconds and prints it with one decimal, so 2.46 reads "2.5".
    return QString::asprintf("%.1f", double(quint64(seconds * 1e9)) / 1e9);
}

} // namespace

ASCAPIClient::UploadOperation ASCAPIClient::UploadOperation::fromJson(const nlohmann::json &json)
{
    (void)ASCJson::object(json, "upload operation");
    UploadOperation operation;
    operation.method = ASCJson::requiredString(json, "method");
    operation.url = ASCJson::requiredString(json, "url");
    // A missing list stays unset, which differs from an empty one: an empty requestBody can still
    // lead to a multipart request, an absent one cannot.
    if (const auto *headers = ASCJson::optional(json, "requestHeaders"))
        operation.requestHeaders = ascDecodeHeaders(*headers, "requestHeaders");
    if (const auto *fields = ASCJson::optional(json, "requestBody"))
        operation.requestBody = ascDecodeHeaders(*fields, "requestBody");
    // Only the types are checked here. Whether the range fits is decided in
    // performUploadOperation, where the size of the data is known.
    operation.length = ASCJson::optionalInteger(json, "length");
    operation.offset = ASCJson::optionalInteger(json, "offset");
    return operation;
}

QCoro::Task<> ASCAPIClient::performUploadOperation(
    UploadOperation operation, int index, int count, QByteArray data, Log log, CancellationToken token) const
{
    constexpr int attempts = 5;
    // A malformed or relative address is refused before the first attempt, as no retry could mend
    // it.
    const QUrl url(operation.url, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throw ASCAPIError::invalidResponse();
    const QString number = QString::number(index + 1);
    const QString method = operation.method.toUpper();
    // The log shows only the host and path. The query is left out, since upload addresses can
    // carry signatures there.
    const QString hostPath = url.host() + url.path();
    const auto say = [&log](const QString &line) {
        if (log)
            log(line);
    };

    auto performing
        = retrying<void>(retryPolicy(attempts), retryWait(token), [&](int, bool) -> QCoro::Task<RetryAttempt<>> {
              ASCHttpRequest request;
              request.method = operation.method.toUtf8();
              request.url = url;
              std::optional<QString> contentType;
              for (const auto &header : operation.requestHeaders.value_or(QList<UploadOperation::Header>())) {
                  request.addHeader(header.name.toUtf8(), header.value.toUtf8());
                  // The first Content-Type header decides, whatever the case of its name, and its
                  // value is lowered for the comparisons below.
                  if (!contentType && header.name.toLower() == QLatin1String("content-type"))
                      contentType = header.value.toLower();
              }
              const bool saysMultipart = contentType && contentType->contains(QLatin1String("multipart/form-data"));
              const bool saysImage = contentType && contentType->startsWith(QLatin1String("image/"));

              const qint64 size = data.size();
              const qint64 offset = operation.offset.value_or(0);
              // The checks are ordered so that no sum can overflow: the offset is proved to lie
              // within the data before it is subtracted. With 100 bytes and an offset of 60, a
              // missing length becomes 40 and a length of 41 is refused.
              if (offset < 0 || offset > size)
                  throw ASCAPIError::invalidResponse();
              const qint64 length = operation.length.value_or(size - offset);
              if (length < 0 || length > size - offset)
                  throw ASCAPIError::invalidResponse();
              const QByteArray slice = data.mid(offset, length);

              enum class Kind { multipart, raw, finalize };
              // A form is sent when there are fields, or when the field list is empty but the
              // headers say multipart. Otherwise a PUT or POST with an image type, an offset or a
              // length sends the bare slice. What remains, such as a POST with none of these, goes
              // out without a body.
              Kind kind = Kind::finalize;
              if (operation.requestBody && (!operation.requestBody->isEmpty() || saysMultipart))
                  kind = Kind::multipart;
              else if ((method == QLatin1String("PUT") || method == QLatin1String("POST"))
                  && (saysImage || operation.offset || operation.length))
                  kind = Kind::raw;
              // The end is inclusive, so offset 0 and length 5 read "0-4". The maximum keeps an
              // empty slice at offset 10 from reading "10-9".
              const QString range = QStringLiteral(" (range: %1-%2, bytes: %3)")
                                        .arg(offset)
                                        .arg(std::max(offset, offset + length - 1))
                                        .arg(slice.size());
              const QString kindName = kind == Kind::multipart ? QStringLiteral("multipart")
                  : kind == Kind::raw                          ? QStringLiteral("raw")
                                                               : QStringLiteral("finalize");
              say(QStringLiteral("Op %1/%2: %3 %4 %5").arg(number).arg(count).arg(kindName, method, hostPath)
                  + (kind == Kind::finalize ? QString() : range));

              if (kind == Kind::multipart) {
                  const QByteArray boundary
                      = "Boundary-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
                  // Set after the operation's own headers, because the type must name the boundary
                  // made for this attempt or the server cannot split the body.
                  request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
                  request.body = ascMultipartBody(boundary, *operation.requestBody, slice);
              } else if (kind == Kind::raw) {
                  request.body = slice;
              }
              auto sending = captured(session->send(std::move(request), token));
              const TaskOutcome<ASCHttpResponse> sent = co_await sending;
              if (!sent) {
                  // Failures that finalSendFailure returns end the operation. The rest are
                  // retried, and the two branches below differ in the log line and in whether the
                  // error is reworded by networkFailure.
                  if (const std::exception_ptr failure = finalSendFailure(sent.failure))
                      std::rethrow_exception(failure);
                  if (isTransientNetworkError(sent.failure))
                      co_return RetryRequest { .failure = networkFailure(sent.failure),
                          .beforeWait = [&](double seconds) {
                              say(QStringLiteral("Op %1: network error. Retrying in %2s\u2026")
                                      .arg(number, ascSeconds(seconds)));
                          } };
                  co_return RetryRequest { .failure = sent.failure, .beforeWait = [&](double seconds) {
                                              say(QStringLiteral("Op %1: transient server error. Retrying in %2s\u2026")
                                                      .arg(number, ascSeconds(seconds)));
                                          } };
              }
              const ASCHttpResponse &response = *sent.value;
              // Redirect statuses up to 399 count as success here, unlike in commitScreenshot,
              // which accepts only the 200 range.
              if (response.status >= 200 && response.status <= 399) {
                  say(QStringLiteral("Op %1: %2 OK (%3)").arg(number, kindName).arg(response.status));
                  co_return RetryAttempt<> {};
              }
              const ASCAPIError error = checkResponse(response, response.body, url);
              if (!isRetryableStatus(response.status))
                  throw error;
              // Copied because the response belongs to this attempt, which is over by the time the
              // callback announces the wait.
              const int status = response.status;
              co_return RetryRequest { .failure = std::make_exception_ptr(error),
                  .asked = retryAfterSeconds(&response),
                  .beforeWait =
                      [&, status](double seconds) {
                          say(QStringLiteral("Op %1: transient HTTP %2. Retrying in %3s\u2026")
                                  .arg(number)
                                  .arg(status)
                                  .arg(ascSeconds(seconds)));
                      },
                  .waitFailure = networkFailure };
          });
    co_await performing;
}

namespace {

// Runs one operation and records its failure instead of throwing, so awaiting it does not cut
// short the wait for the others. Arguments are held by value, as each run lasts beyond the loop
// turn that started it. Failures are appended as they happen, which makes the first entry the
// earliest.
QCoro::Task<> ascRunUploadOperation(ASCAPIClient client, ASCAPIClient::UploadOperation operation, int index, int count,
    QByteArray data, ASCAPIClient::Log log, CancellationToken token,
    std::shared_ptr<std::vector<std::exception_ptr>> failures)
{
    auto running
        = captured([&] { return client.performUploadOperation(std::move(operation), index, count, data, log, token); });
    const auto ran = co_await running;
    if (!ran)
        failures->push_back(ran.failure);
}

} // namespace

QCoro::Task<> ASCAPIClient::performUploadOperations(
    std::vector<UploadOperation> operations, QByteArray data, Log log, CancellationToken token) const
{
    // Every operation starts at once; the first failure in time is the one reported,
    // once all have ended.
    const auto failures = std::make_shared<std::vector<std::exception_ptr>>();
    // QCoro tasks start running when they are created, so this loop launches the operations and
    // the next one only waits for them.
    std::vector<QCoro::Task<>> running;
    const int count = int(operations.size());
    for (int i = 0; i < count; ++i)
        running.push_back(
            ascRunUploadOperation(*this, operations[std::size_t(i)], i, count, data, log, token, failures));
    for (auto &task : running)
        co_await task;
    // Checked only after every task has ended, so no operation is still sending when the caller
    // sees the error. An empty list of operations succeeds at once.
    if (!failures->empty())
        std::rethrow_exception(failures->front());
}
