#pragma once

#include "sound_player.h"

#include <QObject>

class QAudioOutput;
class QMediaPlayer;

/// @brief Plays sounds with Qt Multimedia; errors go to the callback of the
/// sound that raised them.
class QtSoundPlayer final : public QObject, public SoundPlayer
{
    Q_OBJECT
public:
    explicit QtSoundPlayer(QObject *parent = nullptr);
    void stop() override;
    void play(const QString &file, std::function<void(const QString &)> onError) override;

private:
    QMediaPlayer *m_player;
    QAudioOutput *m_output;
    std::function<void(const QString &)> m_onError;
};
