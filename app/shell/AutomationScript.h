#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class DocumentDialogs;
class GlimmetApp;
class VXCanvasViewModel;

// Steps that drive the running application without a person, read from the environment
// variable GLIMMET_AUTOMATION ("new;add-artboards:3;save-as:/tmp/A.glimmet;quit"). The
// start-up smoke test and benchmark use it; without the variable nothing happens.
// Steps: new, open:PATH, add-artboards:N, add-device-artboards:N,
// add-turned-device-artboards:N, add-text-artboards:N, save, save-as:PATH,
// wait-shown, wait-drawn, report, quit. "wait-shown" waits until a window is on screen (a document window also
// until its artboards have loaded) and prints "shown NAME"; "wait-drawn" waits until
// the front document window has every artboard's picture and has painted them, and
// prints "drawn NAME"; "report" prints one line per window.
class AutomationScript : public QObject
{
    Q_OBJECT

public:
    static inline const char *const environmentVariable = "GLIMMET_AUTOMATION";

    // The steps from the environment; empty when automation is off.
    [[nodiscard]] static QStringList stepsFromEnvironment();
    // Dialogs that never wait for a person: errors go to standard error, choices cancel.
    [[nodiscard]] static std::shared_ptr<DocumentDialogs> dialogs();
    // Artboards of one phone size in a row after the last one, standing in for what a
    // person would add, as an edit of the document.
    static void addPlainArtboards(VXCanvasViewModel &viewModel, int count);
    // The same, each holding the default device list a new artboard starts with, as a
    // page made from a template holds a device on most of its artboards.
    static void addDeviceArtboards(VXCanvasViewModel &viewModel, int count);
    // The same with each board's device turned by an angle of its own, so that no two
    // boards show the same picture.
    static void addTurnedDeviceArtboards(VXCanvasViewModel &viewModel, int count);
    // The same, each holding a title and a subtitle, as a page of screenshots with words.
    static void addTextArtboards(VXCanvasViewModel &viewModel, int count);

    AutomationScript(GlimmetApp &app, QStringList steps, QObject *parent = nullptr);

    // Runs the steps one event-loop turn apart, starting on the next turn.
    void start();

private:
    void runNext();
    // Whether the step finished; false when it must be tried again later.
    bool run(const QString &step);

    GlimmetApp &m_app;
    QStringList m_steps;
};
