/*
 * Plays one local sound file at a time through a QMediaPlayer and QAudioOutput owned by the
 * object. Each play replaces the stored error callback, so a player error reaches the callback of
 * the most recent play.
 */
#include "qt_sound_player.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer(QObject *parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        if (m_onError)
            m_onError(text);
    });
}

void QtSoundPlayer::stop()
{
    m_player->stop();
}

void QtSoundPlayer::play(const QString &file, std::function<void(const QString &)> onError)
{
    m_onError = std::move(onError);
    // A missing file is reported through the callback without touching the player.
    if (!QFileInfo(file).isFile()) {
        if (m_onError)
            m_onError(QStringLiteral("file not found: %1").arg(file));
        return;
    }
    m_player->setSource(QUrl::fromLocalFile(file));
    m_player->setPosition(0);
    m_player->play();
}
