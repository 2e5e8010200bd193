/*
 * Gives tests a client, a fake server and a hand-moved clock wired together, and helpers that run
 * a client task and turn its failure into something to compare. The members are built in the order
 * they stand, each from those above it: the clock feeds the fake, the fake gives the account, the
 * authorities and the address, and the client takes them last.
 */
#pragma once

#include "AppStoreTestSupport.h"
#include "appstore/ASCAPIClient.h"
#include "appstore/ASCJson.h"
#include "platform/Clock.h"
#include "tests/support/FakeAppStoreConnect.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Finishes without suspending, so a retry costs no real time. The list is shared by value, which
// keeps it alive as long as the coroutine.
inline QCoro::Task<> recordRetrySleep(
    std::shared_ptr<std::vector<quint64>> waits, quint64 nanoseconds, CancellationToken)
{
    waits->push_back(nanoseconds);
    co_return;
}

// A client aimed at the fake App Store Connect, signing with the fake's account on the
// fake's clock; waits between attempts are recorded and return at once.
class FakeConnectTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeAppStoreConnect fake { clock };
    // Refers to an account held by the fake, so it must not be used after the fake is gone.
    FakeAppStoreConnect::Account &account = fake.addAccount();
    std::shared_ptr<ASCHttpSession> session = std::make_shared<ASCHttpSession>(fake.authorities());
    std::shared_ptr<std::vector<quint64>> waits = std::make_shared<std::vector<quint64>>();
    ASCAPIClient client { session, session,
        [waits = waits](quint64 nanoseconds, CancellationToken token) {
            // Calls a separate coroutine because a lambda's captures live in the lambda object and
            // not in the coroutine's frame.
            return recordRetrySleep(waits, nanoseconds, std::move(token));
        },
        fake.baseURL() };
    CancellationToken token;

    // Signs a new token at the clock's present time, valid for 900 seconds; advancing the clock
    // ages the tokens made before.
    [[nodiscard]] QString jwt() const
    {
        return ASCAPIClient::makeJWT(
            account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem), 900, *clock);
    }
    [[nodiscard]] QUrl url(const QString &path, const QList<std::pair<QString, QString>> &query = {}) const
    {
        return client.apiURL(path, query);
    }
    // The description of the failure of `task`, or "" when it succeeds.
    template <typename T> QString failure(QCoro::Task<T> task)
    {
        // The task's result is dropped, so tasks with and without a value both fit.
        try {
            finished(std::move(task));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    template <typename T> ASCAPIError apiError(QCoro::Task<T> task)
    {
        try {
            finished(std::move(task));
        } catch (const ASCAPIError &e) {
            return e;
        } catch (const std::exception &e) {
            ADD_FAILURE() << "not an ASCAPIError: " << e.what();
            return ASCAPIError::invalidResponse();
        }
        ADD_FAILURE() << "succeeded";
        return ASCAPIError::invalidResponse();
    }
};
