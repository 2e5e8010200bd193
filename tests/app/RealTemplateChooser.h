#pragma once

#include "app/shell/ShellHooks.h"
#include "app/welcome/TemplateChooserPresenter.h"
#include "templates/ui/TemplateChooserSheet.h"

#include <QPointer>
#include <QSet>
#include <QString>

// Every new document offers the real template chooser, as the application does; the sheet
// shown last stands in `sheet`, which must outlive the hook.
inline void offerTheRealTemplateChooser(QPointer<TemplateChooserSheet> &sheet)
{
    ShellHooks::current().presentTemplateChooser = [&sheet](DocumentRoot &root) {
        sheet = TemplateChooserPresenter::present(root,
            TemplateChooserSheet::defaultServices(
                { [] { return QSet<QString> {}; }, [](const QString &) {}, [](const QSet<QString> &) {} }));
    };
}
