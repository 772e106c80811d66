#include "support/tempdir.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

TempDir::TempDir() : dir_(QDir::tempPath() + "/orbantis-test-XXXXXX") {}

QString sourceDir() {
    return qEnvironmentVariable("ORBANTIS_SOURCE_DIR", QDir::currentPath());
}
QString binaryDir() {
    return qEnvironmentVariable("ORBANTIS_BINARY_DIR", QDir::currentPath());
}

QString sharedSample(const QString& relativePath) {
    const QString path = QDir(sourceDir()).filePath("../shared/samples/" + relativePath);
    return QFileInfo::exists(path) ? QFileInfo(path).absoluteFilePath() : QString();
}

} // namespace testsupport
