#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <array>
#include <memory>
#include <optional>

class OnboardingController;

// The first-run sheet over a document window: a painted feature band, the title, three
// feature rows, the agreement line and "Quit" / "Continue". Only its own buttons close it;
// Escape does nothing and Return continues.
class OnboardingWindow : public QDialog
{
    Q_OBJECT
public:
    struct FeatureItem {
        QString iconName;
        QString title;
        QString description;
    };

    static constexpr int bandHeight = 220;

    OnboardingWindow(std::shared_ptr<OnboardingController> controller, QWidget *documentWindow);
    ~OnboardingWindow() override;

    // Opens the sheet through its controller.
    void present();

    // The title and the three rows; where the system cannot capture from a simulator, they
    // say only how screenshots do come in.
    [[nodiscard]] static QString titleText(bool systemCanCapture);
    [[nodiscard]] static std::array<FeatureItem, 3> featureItems(bool systemCanCapture);
    // The agreement line: rich text with links to both pages when both addresses are
    // given, else the plain sentence.
    struct Agreement {
        QString text;
        bool hasLinks = false;
    };
    [[nodiscard]] static Agreement agreement(
        const std::optional<QUrl> &endUserAgreement, const std::optional<QUrl> &privacyPolicy);

    void reject() override;

private:
    std::shared_ptr<OnboardingController> m_controller;
};
