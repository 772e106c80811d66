#pragma once

#include <QString>
#include <memory>

namespace dbf {
class FolderLock;
}

namespace store {

// A data folder belongs to one program at a time: the desktop program and every sub-command that
// writes claim it before they open a table and keep it until they end. Claims of the same process
// on the same folder are counted, not refused.
class FolderClaim {
public:
    // Throws dbf::Error with a German message naming the folder and, as far as known, the
    // computer, user and process that have it.
    explicit FolderClaim(const QString& folder);
    ~FolderClaim();
    FolderClaim(const FolderClaim&) = delete;
    FolderClaim& operator=(const FolderClaim&) = delete;

private:
    std::shared_ptr<dbf::FolderLock> lock_;
};

} // namespace store
