# Runs at installation: writes the polkit policy with one action per helper, each naming
# the helper's path under the prefix being installed to (cmake --install --prefix, cpack).
# Set by the caller: QUOVANE_HELPERS, QUOVANE_PRODUCT_SUBDIR, QUOVANE_POLICY_SOURCE,
# QUOVANE_POLICY_OUTPUT.
#
# polkit keeps an auth_admin_keep answer for its action only; an action also counts as
# granted when another action that implies it was granted. Every helper's action implies
# the others', so that the password given for the first helper of a job (format, active
# flag or boot loader, whichever runs first) serves the rest of that job.
set(QUOVANE_INSTALLED_PRODUCT_DIR "${CMAKE_INSTALL_PREFIX}/${QUOVANE_PRODUCT_SUBDIR}")
set(actionIds "")
foreach(helper ${QUOVANE_HELPERS})
  string(REGEX REPLACE "^quovane-" "org.quovane." actionId "${helper}")
  list(APPEND actionIds "${actionId}")
endforeach()

set(QUOVANE_POLICY_ACTIONS "")
foreach(helper ${QUOVANE_HELPERS})
  string(REGEX REPLACE "^quovane-" "org.quovane." actionId "${helper}")
  set(others ${actionIds})
  list(REMOVE_ITEM others "${actionId}")
  set(QUOVANE_IMPLY_ANNOTATION "")
  if(others)
    list(JOIN others " " implied)
    set(QUOVANE_IMPLY_ANNOTATION
        "    <annotate key=\"org.freedesktop.policykit.imply\">${implied}</annotate>\n")
  endif()
  file(READ "${QUOVANE_POLICY_SOURCE}/policy/${helper}.xml.in" action)
  string(CONFIGURE "${action}" action @ONLY)
  if(NOT action MATCHES "<action id=\"${actionId}\">")
    message(FATAL_ERROR "policy/${helper}.xml.in must declare the action ${actionId}")
  endif()
  string(APPEND QUOVANE_POLICY_ACTIONS "${action}\n")
endforeach()
configure_file("${QUOVANE_POLICY_SOURCE}/org.quovane.policy.in" "${QUOVANE_POLICY_OUTPUT}" @ONLY)
