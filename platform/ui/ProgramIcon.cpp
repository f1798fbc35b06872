#include "ProgramIcon.h"

#include "FirstEvent.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <optional>
#include <utility>

// The pictures lie in a static library: the program registers them itself,
// outside any namespace as Qt's macro requires.
static void registerProgramIcons()
{
    Q_INIT_RESOURCE(ProgramIcons);
}

namespace quillery {

namespace {

// The sizes in which the window icon comes. The icon theme's 256 px picture
// is installed with the applications menu entry, which is what a desktop
// shows at that size; in the window's own icon (the X11 _NET_WM_ICON), whose
// every picture the program decodes and sends to the X server as the window
// is made, it would be two thirds of the work of the whole icon.
constexpr int WindowIconSizes[] = {16, 22, 24, 32, 48, 64, 128};

// The icon of stored pictures, as QIcon::addFile() makes it, except that the
// pictures are decoded the first time something asks for one, not when the
// icon is made: a platform that never shows the window's icon (Wayland, or
// no screen at all) never pays for them. Every answer comes from the
// ordinary icon of the same files, so it is the same as that icon's.
class StoredPicturesEngine final : public QIconEngine {
public:
    explicit StoredPicturesEngine(QList<std::pair<QString, QSize>> files)
        : m_files(std::move(files))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // As Qt's own engine paints: the picture for the device's pixels.
        const QPaintDevice* device = painter->device();
        const qreal ratio =
            device != nullptr ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap picture = pixmap(size, mode, state);
        return picture.isNull() ? QSize() : picture.size();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The size is in device pixels already.
        return pictures().pixmap(size, 1.0, mode, state);
    }

    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        pictures().addPixmap(pixmap, mode, state);
    }

    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override
    {
        pictures().addFile(fileName, size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (m_pictures)
            return m_pictures->availableSizes(mode, state);
        // Each file is one picture of the normal look, of its size.
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const auto& file : std::as_const(m_files))
                sizes.append(file.second);
        }
        return sizes;
    }

    QString key() const override { return QStringLiteral("StoredPicturesEngine"); }

    QIconEngine* clone() const override { return new StoredPicturesEngine(*this); }

    bool isNull() override { return m_pictures ? m_pictures->isNull() : m_files.isEmpty(); }

private:
    QIcon& pictures()
    {
        if (!m_pictures) {
            m_pictures.emplace();
            for (const auto& [path, size] : std::as_const(m_files))
                m_pictures->addFile(path, size);
        }
        return *m_pictures;
    }

    QList<std::pair<QString, QSize>> m_files;
    std::optional<QIcon> m_pictures;
};

} // namespace

QIcon programIcon(const QString& program)
{
    static const bool registered = (registerProgramIcons(), true);
    (void)registered;
    QList<std::pair<QString, QSize>> files;
    for (const int size : WindowIconSizes) {
        const QString path = QStringLiteral(":/icons/%1-%2.png").arg(program).arg(size);
        if (QFile::exists(path))
            files.append({path, QSize(size, size)});
    }
    if (files.isEmpty())
        return {};
    return QIcon(new StoredPicturesEngine(std::move(files)));
}

void setWindowIconOnceDrawn(QWidget& window, const QIcon& icon)
{
    QWidget* const target = &window;
    onFirstDrawingDone(window, [target, icon] {
        // The window's own icon first: a window without one takes the
        // application's, and would be sent the pictures twice.
        target->setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
    });
}

} // namespace quillery
