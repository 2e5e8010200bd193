/*
 * Turns a load failure into a translated sentence, with the detail appended as it stands for the
 * two kinds that carry one.
 */
#include "backgrounds/DynamicBackgroundLoadError.h"

#include <QCoreApplication>

QString DynamicBackgroundLoadError::description() const
{
    switch (kind) {
    case Kind::notWellFormed:
        return QCoreApplication::translate("DynamicBackgroundLoadError", "The design is not well-formed XML. ")
            + detail;
    case Kind::forbidden:
        return QCoreApplication::translate(
                   "DynamicBackgroundLoadError", "The design uses something Glimmet does not allow: ")
            + detail + QLatin1Char('.');
    // It leaves the switch for the return below, which also gives the function a value after it.
    case Kind::notSVG:
        break;
    }
    return QCoreApplication::translate("DynamicBackgroundLoadError", "The design's root element is not <svg>.");
}
