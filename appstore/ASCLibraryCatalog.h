#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The asset library's reference data: image formats, placement profile groups,
// placement types and feature limits, and the choice of one placement group and
// asset format for an image. Pure values; never stored.
struct ASCLibraryCatalog {
    struct Dimensions {
        qint64 minWidth = 0;
        qint64 maxWidth = 0;
        qint64 minHeight = 0;
        qint64 maxHeight = 0;
    };
    struct Spec {
        QString specId;
        Dimensions dimensions;
        std::optional<QString> aspectRatio;
        QStringList compatiblePlacementTypes;
        bool alphaAllowed = false;
        QStringList fileExtensions;
        qint64 maxFileSize = 0;
        std::optional<bool> universalAsset;

        [[nodiscard]] bool accepts(qint64 width, qint64 height, qint64 byteCount) const;
    };
    struct Group {
        QString placementProfileGroupId;
        QString platform;
        std::optional<QString> displayClassId;
    };
    struct Placement {
        struct Mapping {
            QString placementGroupId;
            QStringList specs;
        };
        QString placementTypeId;
        QStringList acceptsAssetCategories;
        std::vector<Mapping> specMappings;
    };
    struct Feature {
        struct Policy {
            struct Limit {
                QStringList groupIds;
                qint64 maxCount = 0;
            };
            QString placementType;
            std::vector<Limit> groupLimits;
        };
        QString featureId;
        std::vector<Policy> placementPolicies;
    };
    struct Target {
        QString placementType;
        QString groupID;
        QString category;
        Spec assetSpec;
        qint64 maxCount = 0;
    };

    std::vector<Spec> imageSpecs;
    std::vector<Group> placementProfileGroups;
    std::vector<Placement> placementTypes;
    std::vector<Feature> features;

    // The JSON of {"data": [resource, …]}; ASCDecodingError for a document of another
    // shape, ASCLibraryFailure when it holds no resource.
    [[nodiscard]] static ASCLibraryCatalog fromRefData(const QByteArray &refData);

    // The single group and asset format that take an image of that size in that
    // destination; ASCLibraryFailure naming the size otherwise.
    [[nodiscard]] Target resolveTarget(const QString &placementType, const std::optional<QString> &displayClass,
        const QString &platform, qint64 width, qint64 height, qint64 byteCount) const;
};
