/*
 * Flattens one script run into plain data: without a run only the error is set, while a run that
 * recorded a failure still fills planes and log.
 */
#include "api/script_planes.h"

#include "command/run_command.h"
#include "display/screen.h"

namespace pc98drv::internal::test {

ScriptOutcome PlayForPlanes(std::string_view script) {
  ScriptOutcome out;
  Result<PlayedScript> played = PlayScriptText(script, "script");
  if (!played) {
    out.error = played.error().text();
    return out;
  }
  if (played->failure) out.error = played->failure->text();
  out.planes = PlaneBytes(played->session->video());
  out.log = played->log;
  return out;
}

}  // namespace pc98drv::internal::test
