#pragma once

// What a download asks for: the video, or only its sound.
enum class DownloadKind { Video, Audio };
