/*
 * Implements the test helpers declared alongside. TempDir wraps a QTemporaryDir created from a
 * unique-name template under the system temp path. sourceDir and binaryDir return the folders
 * given by the ORBANTIS_SOURCE_DIR and ORBANTIS_BINARY_DIR build macros. sharedSample looks for a
 * file in ../shared/samples relative to the sources.
 */
#include "support/tempdir.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

// QTemporaryDir replaces the XXXXXX with unique characters and, by default, removes the folder
// with its contents when destroyed.
TempDir::TempDir() : dir_(QDir::tempPath() + "/orbantis-test-XXXXXX") {}

QString sourceDir() { return QStringLiteral(ORBANTIS_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(ORBANTIS_BINARY_DIR); }

QString sharedSample(const QString& relativePath) {
    const QString path = QDir(sourceDir()).filePath("../shared/samples/" + relativePath);
    // Gives an absolute path when the file exists and an empty string otherwise, so callers can
    // skip.
    return QFileInfo::exists(path) ? QFileInfo(path).absoluteFilePath() : QString();
}

} // namespace testsupport
