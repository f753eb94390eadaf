# Sourced, not run, by the lab checks that run Wine (wine-lab-check.sh,
# wine-window-lab-check.sh). Wine sends from wineserver and its device
# process, not from the program, so a check starts wineserver itself in the
# demo LAN's PC namespace and makes sure that every process of its Wine
# prefix is there before anything is sent.
#
#   wine_lab_require_pc_namespace NAME
#       exits 2 (the message led by NAME) unless this shell runs in the demo
#       LAN's PC namespace (with-lab.sh --demo); sets lab_ns_inode
#   wine_lab_check_prefix NAME SERVER_PID PREFIX
#       exits 1 unless wineserver SERVER_PID and every process whose
#       WINEPREFIX is PREFIX sit in that namespace
#   wine_lab_start_server NAME
#       starts "$wineserver" for $WINEPREFIX (server_pid) and makes the prefix
#       with "$wine" wineboot, checking the namespaces before and after

wine_lab_require_pc_namespace() {
    local name=$1
    if [[ ${QAMO_LAB_DEMO:-0} != 1 ]]; then
        echo "$name: runs only inside the demo LAN (with-lab.sh --demo)" >&2
        exit 2
    fi
    lab_ns_inode=$(stat -L -c %i "/run/netns/${QAMO_LAB_PC_NS:-none}" 2>/dev/null)
    if [[ -z $lab_ns_inode || $lab_ns_inode != "$(stat -L -c %i /proc/self/ns/net)" ]]; then
        echo "$name: not inside the demo LAN's PC namespace; nothing started" >&2
        exit 2
    fi
}

wine_lab_check_prefix() {
    local name=$1 server_pid=$2 prefix=$3 stray="" environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$prefix" || continue
        [[ $(stat -L -c %i "/proc/$pid/ns/net" 2>/dev/null) == "$lab_ns_inode" ]] || stray+=" $pid"
    done
    if [[ $(stat -L -c %i "/proc/$server_pid/ns/net" 2>/dev/null) != "$lab_ns_inode" || -n $stray ]]; then
        echo "$name: a Wine process is outside the lab (wineserver $server_pid,${stray:- none else}); nothing sent" >&2
        exit 1
    fi
}

wine_lab_start_server() {
    local name=$1
    # wineserver first, in the foreground of a background job, so that its
    # pid is ours to check; everything Wine starts for the prefix connects
    # to it.
    "$wineserver" --foreground --persistent &
    server_pid=$!
    wine_lab_check_prefix "$name" "$server_pid" "$WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
    # Every process of the prefix (wineserver, services, the device process
    # that sends the echo requests) must sit in the lab's namespace.
    wine_lab_check_prefix "$name" "$server_pid" "$WINEPREFIX"
    echo "$name: wineserver $server_pid and every process of the prefix are in the lab's namespace"
}
