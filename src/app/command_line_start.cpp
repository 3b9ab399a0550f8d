// Creation step 5: the first command-line argument decides how the run starts.
#include "app/main_window.h"
#include "app/quorin_app.h"
#include "app/start_mode.h"

void TForm1::StartFromCommandLine() {
  StartMode = start_mode::forArgument(app.firstArgument());
}
