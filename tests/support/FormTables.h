#pragma once

// The palette and accessibility tables over one area's forms: every text reads on its
// background in the default and in a dark palette (also one that comes while the form is
// open), and a screen reader finds a name for every label and every control that takes the
// focus. An area lists its forms as FormCase rows and instantiates both tables with
// MW_FORM_TABLES(rows) in one of its test files.

#include "tests/support/FormChecks.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QDialog>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>

struct FormCase {
    const char *name;
    std::function<std::unique_ptr<QDialog>(QWidget *owner)> make;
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

#define MW_FORM_TABLES(rows)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Palettes, ReadableForm,                                               \
                             ::testing::Combine(::testing::Values(Colours::Default, Colours::Dark, \
                                                                  Colours::DarkWhileOpen),         \
                                                ::testing::ValuesIn(rows)),                        \
                             paletteCaseName);                                                     \
    INSTANTIATE_TEST_SUITE_P(Forms, NamedForm, ::testing::ValuesIn(rows), formCaseName)
