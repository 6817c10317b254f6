// The listing file lives in the working directory; the wizard tests run in a directory of
// their own so that they never meet another test program's listing file.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

class WorkingDirectory : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_->path()));
    }
    void TearDown() override {
        QDir::setCurrent(previous_);
        dir_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString previous_;
};

const auto *const kWorkingDirectory = ::testing::AddGlobalTestEnvironment(new WorkingDirectory);

} // namespace
