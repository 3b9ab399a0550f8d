#pragma once

enum class ListEncoding { Utf8, Windows1251 };
