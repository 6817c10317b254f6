// The wizard tests run in a temporary working directory of their own, so that nothing a test
// leaves in the working directory meets another test program's files.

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
