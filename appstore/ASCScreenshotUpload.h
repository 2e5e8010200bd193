#pragma once

#include "appstore/ASCAPIClient.h"
#include "appstore/ASCLibraryCatalog.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <map>
#include <utility>
#include <vector>

// A screenshot upload that failed after earlier display groups were placed and
// verified; the publish run counts those as arrived.
class ASCPartialUploadFailure : public std::exception
{
public:
    ASCPartialUploadFailure(int verifiedCount, QString detail)
        : verifiedCount(verifiedCount)
        , detail(std::move(detail))
        , m_what(errorDescription().toUtf8())
    {
    }
    [[nodiscard]] QString errorDescription() const
    {
        return QString::number(verifiedCount)
            + QStringLiteral(" image(s) in earlier groups were uploaded and verified. ") + detail;
    }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

    int verifiedCount;
    QString detail;

private:
    QByteArray m_what;
};

// The images of each placement group, with their targets, in input order.
using ASCScreenshotGroups
    = std::map<QString, std::vector<std::pair<ASCAPIClient::ASCImage, ASCLibraryCatalog::Target>>>;

// Keeps the first `maxCount` images of every group whose limit is above 0 and below its
// size, logging each cut.
void capToPlacementLimit(ASCScreenshotGroups &groups, const ASCAPIClient::Log &log);

// The placement states in which a medium iPhone placement covers the requirement.
[[nodiscard]] const QStringList &ascMediumCoverageStates();
