#pragma once
// Test helper: the test process acting as a user who may not write a file without write
// permission, for tests of what a file that cannot be written does. Root writes any file, so
// as root the process takes the effective user and group "nobody" while the helper lives (all
// its threads, those it starts meanwhile too) and takes root back after; as any other user it
// changes nothing, a file without write permission being unwritable already. As "nobody", the
// test's files must lie in a folder that user owns (giveToUnprivilegedUser), as a user's index
// does, in a folder anyone may enter (a temporary folder of its own is in /tmp).
//
//   QTemporaryDir directory;
//   QVERIFY(test::giveToUnprivilegedUser(directory.path()));
//   QVERIFY(::chmod(file.c_str(), 0444) == 0);
//   {
//       test::UnprivilegedUser user;
//       QVERIFY(user.ready());
//       ... open the file ...
//   }

#include <QFile>
#include <QString>

#include <unistd.h>

namespace ambrel::test {

class UnprivilegedUser {
public:
    static constexpr uid_t nobody = 65534;

    UnprivilegedUser()
    {
        if (::geteuid() != 0)
            return;
        // The group first: once the user is not root it may no longer change it.
        ready_ = ::setegid(nobody) == 0;
        if (ready_ && ::seteuid(nobody) != 0) {
            ready_ = false;
            const bool restored = ::setegid(0) == 0;
            static_cast<void>(restored);
        }
        switched_ = ready_;
    }
    ~UnprivilegedUser()
    {
        if (!switched_)
            return;
        const bool back = ::seteuid(0) == 0 && ::setegid(0) == 0;
        static_cast<void>(back);
    }
    UnprivilegedUser(const UnprivilegedUser&) = delete;
    UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;

    // Whether the process now writes only what its permissions let it.
    bool ready() const { return ready_; }
    // Whether the process switched from root (a file's owner is then another user).
    bool switched() const { return switched_; }

private:
    bool switched_ = false;
    bool ready_ = true;
};

// Makes the file or folder the unprivileged user's, as the user's index and its folder are: as
// root it is given to "nobody"; any other user's files are its own already.
inline bool giveToUnprivilegedUser(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    return ::geteuid() != 0
        || ::lchown(name.constData(), UnprivilegedUser::nobody, UnprivilegedUser::nobody) == 0;
}

} // namespace ambrel::test
