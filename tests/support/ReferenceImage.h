#pragma once

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace TestSupport {

// How far a picture may stray from its reference: a channel differs when it is off by more
// than `channel`, and at most `differingFraction` of the pixels may differ.
struct ReferenceTolerance {
    int channel = 3;
    double differingFraction = 0.001;
};

// Compares a picture with the reference `name` ("text/dejavu-sans-bold-100" is
// tests/data/reference/text/dejavu-sans-bold-100.png). On a mismatch it writes the actual
// picture and a difference image to reference-failures/ beside the test program. With
// GLIMMET_UPDATE_REFERENCES=1 (scripts/update-reference-pictures) it writes the reference
// instead; a missing reference is a failure, never written by itself.
::testing::AssertionResult matchesReference(
    const QImage &actual, const QString &name, const ReferenceTolerance &tolerance = {});

// The reference pictures' folder in the source tree.
QString referencePicturesFolder();

// The largest difference of any channel of any pixel of two pictures of one size; more
// than any channel can differ when their sizes differ.
int largestChannelDifference(const QImage &a, const QImage &b);

} // namespace TestSupport
