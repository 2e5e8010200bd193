#pragma once

#include "appstore/ASCAppCatalogLoader.h"
#include "appstore/VXExporterASC.h"

// The sheet's bookkeeping beside its public state, kept out of its header so that a new
// field rebuilds only the sheet's own files. Included by those files and by its loader and
// runs only.
struct VXExporterASC::Private : State {
    explicit Private(VXExporterASC &sheet)
        : catalog(sheet)
    {
    }

    Services services;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // The form's own bookkeeping.
    Cancellable credentialsObservation;
    Cancellable appObservation;
    bool watchingApp = false;
    bool watchingCredentials = false;
    // Whether the active account is complete, read from the keychain once per
    // account and credentials revision: the form asks on every refresh.
    struct CredentialsCheck {
        std::optional<QString> accountID;
        int revision = 0;
        bool complete = false;
    };
    mutable std::optional<CredentialsCheck> credentialsCheck;

    std::shared_ptr<AppStoreDocumentReading> document;
    std::shared_ptr<RenderEngineAPI> engine;
    Binding isPublishing;
    Environment environment;
    std::shared_ptr<Clock> clock;
    std::function<void(double)> dockProgress;
    ASCAppCatalogLoader catalog;
};
