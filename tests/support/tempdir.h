#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Folder of the project's sources and of the build, as ctest passes them.
QString sourceDir();
QString binaryDir();
// A public sample file beside the project (../shared/samples/...), or "" when not present.
QString sharedSample(const QString& relativePath);

} // namespace testsupport
