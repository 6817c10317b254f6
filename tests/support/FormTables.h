#pragma once

// The palette, fit and accessibility tables over one area's forms: every text reads on its
// background in the default and in a dark palette (also one that comes while the form is
// open); every text fits its control at the form's own font, in English and in German; and
// a screen reader finds a name for every label and every control that takes the focus,
// reads each control's role, and a label's name and text as shown. An area lists its forms as
// FormCase rows and instantiates both tables with MW_FORM_TABLES(rows) in one of its test files.

#include "common/core/Translations.h"
#include "tests/support/FormChecks.h"
#include "tests/support/FormFit.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QDialog>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

struct FormCase {
    const char *name;
    std::function<std::unique_ptr<QDialog>(QWidget *owner)> make;
    // Puts the texts the form shows later in their places (a counter at its widest, a
    // button's other caption), for the fit table; nothing when it has none.
    std::function<void(QDialog *form)> showLaterTexts = {};
};

enum class Colours { Default, Dark, DarkWhileOpen };

class ReadableForm : public ::testing::TestWithParam<std::tuple<Colours, FormCase>> {
protected:
    void TearDown() override { QApplication::setPalette(saved_); }
    const QPalette saved_ = QApplication::palette();
};

TEST_P(ReadableForm, EveryTextReadsOnItsBackground) {
    const auto &[colours, form] = GetParam();
    if (colours == Colours::Dark)
        QApplication::setPalette(darkPalette());
    QWidget owner;
    const std::unique_ptr<QDialog> dialog = form.make(&owner);
    if (colours == Colours::DarkWhileOpen)
        QApplication::setPalette(darkPalette());
    EXPECT_EQ(unreadableTexts(dialog.get()).join(QStringLiteral(", ")).toStdString(), "");
}

inline std::string
paletteCaseName(const ::testing::TestParamInfo<std::tuple<Colours, FormCase>> &paletteCase) {
    static const char *const kColours[] = {"Default", "Dark", "DarkWhileOpen"};
    return std::string(kColours[int(std::get<0>(paletteCase.param))]) +
           std::get<1>(paletteCase.param).name;
}

class NamedForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(NamedForm, EveryLabelAndFocusableControlHasAnAccessibleName) {
    QWidget owner;
    const std::unique_ptr<QDialog> dialog = GetParam().make(&owner);
    EXPECT_EQ(unnamedControls(dialog.get()).join(QStringLiteral(", ")).toStdString(), "");
}

inline std::string formCaseName(const ::testing::TestParamInfo<FormCase> &form) {
    return std::string(form.param.name);
}

enum class Language { English, German };

class FittingForm : public ::testing::TestWithParam<std::tuple<Language, FormCase>> {};

TEST_P(FittingForm, EveryTextFitsItsControlAtTheFormsOwnFont) {
    const auto &[language, form] = GetParam();
    std::optional<InstalledTranslations> german;
    if (language == Language::German) {
        german.emplace(QLocale(QStringLiteral("de_DE")),
                       QStringList{QStringLiteral(MW_BINARY_DIR "/translations")});
        ASSERT_FALSE(german->file().isEmpty());
    }
    QWidget owner;
    const std::unique_ptr<QDialog> dialog = form.make(&owner);
    if (form.showLaterTexts)
        form.showLaterTexts(dialog.get());
    EXPECT_EQ(unfittingTexts(dialog.get()).join(u'\n').toStdString(), "");
}

inline std::string
fitCaseName(const ::testing::TestParamInfo<std::tuple<Language, FormCase>> &fitCase) {
    return std::string(std::get<0>(fitCase.param) == Language::German ? "German" : "English") +
           std::get<1>(fitCase.param).name;
}

class AccessibleForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(AccessibleForm, EachControlTellsItsRoleAndALabelItsTextAsShown) {
    QWidget owner;
    const std::unique_ptr<QDialog> dialog = GetParam().make(&owner);
    if (GetParam().showLaterTexts)
        GetParam().showLaterTexts(dialog.get());
    EXPECT_EQ(misreadControls(dialog.get()).join(u'\n').toStdString(), "");
}

#define MW_FORM_TABLES(rows)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Palettes, ReadableForm,                                               \
                             ::testing::Combine(::testing::Values(Colours::Default, Colours::Dark, \
                                                                  Colours::DarkWhileOpen),         \
                                                ::testing::ValuesIn(rows)),                        \
                             paletteCaseName);                                                     \
    INSTANTIATE_TEST_SUITE_P(Forms, NamedForm, ::testing::ValuesIn(rows), formCaseName);           \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Languages, FittingForm,                                                                    \
        ::testing::Combine(::testing::Values(Language::English, Language::German),                 \
                           ::testing::ValuesIn(rows)),                                             \
        fitCaseName);                                                                              \
    INSTANTIATE_TEST_SUITE_P(Forms, AccessibleForm, ::testing::ValuesIn(rows), formCaseName)
