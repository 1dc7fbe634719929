# Every package found here is installed by scripts/install-deps.
find_package(Threads REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS
    Core Gui Test DBus Concurrent Network Qml Quick QuickControls2 QuickTest Svg Widgets)
find_package(PkgConfig REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs img_hash dnn)
find_package(benchmark REQUIRED)

pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
pkg_check_modules(POPPLER REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
pkg_check_modules(HEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
pkg_check_modules(SWSCALE REQUIRED IMPORTED_TARGET libswscale)
# The extraction helper's system-call filter.
pkg_check_modules(SECCOMP REQUIRED IMPORTED_TARGET libseccomp)
