; SPDX-License-Identifier: GPL-2.0-or-later
; A DOSBox-X save state carries the driver's state. The program draws a line, moves to its second
; line's start and has the hook save DOSBox-X's state (int F1h, AX = 5053h); it then changes the
; colour and the position, draws elsewhere and has the state loaded (AX = 504Ch). The load puts
; the program back after the save, told by AX = 1, and it draws its second line from where the
; driver stood at the save, in the colour it had then. The planes it writes to PLANES.DAT must be
; those of tests/integrations/save_state/expected.calls: both lines in colour 2, nothing of what
; came between. STATUS.TXT says "ok", or "failed N" at the step N that went wrong.
        cpu     8086
        org     100h

        mov     byte [step], 1
        call    load_driver
        jc      fail
        mov     ax, 2
        call    set_color
        call    whole_screen

        mov     ax, 10                  ; the first line, then the second's start
        mov     bx, 10
        call    move_to
        call    line_100
        mov     ax, 10
        mov     bx, 20
        call    move_to

        mov     byte [step], 2
        mov     ax, PC98DRV_MARKER_SAVE ; save into slot 0
        xor     bx, bx
        int     PC98DRV_TRAP_VECTOR
        cmp     ax, 1
        je      restored
        test    ax, ax
        jnz     fail

        mov     ax, 5                   ; what the load must undo: colour, position, a line
        call    set_color
        mov     ax, 300
        mov     bx, 300
        call    move_to
        call    line_100
        mov     byte [step], 3
        mov     ax, PC98DRV_MARKER_LOAD ; load slot 0: goes on at `restored`
        xor     bx, bx
        int     PC98DRV_TRAP_VECTOR
        jmp     fail

restored:
        mov     byte [step], 4
        call    line_100
        call    write_planes
        mov     dx, ok_text
        mov     cx, ok_length
        call    write_status
        mov     ax, 4C00h
        int     21h

fail:
        mov     al, [step]
        add     [failed_step], al
        mov     dx, failed_text
        mov     cx, failed_length
        call    write_status
        mov     ax, 4C01h
        int     21h

; MoveTo AX BX.
move_to:
        push    ax
        push    bx
        mov     al, PC98DRV_ENTRY_MOVE_TO
        call    entry
        pop     bx
        pop     ax
        push    ax
        push    bx
        call    far [target]
        ret

; LineRel 100 0.
line_100:
        mov     al, PC98DRV_ENTRY_LINE_REL
        call    entry
        mov     ax, 100
        push    ax
        xor     ax, ax
        push    ax
        call    far [target]
        ret

; 16-colour operation (which maps E000h), then the four planes' 32 KB windows to PLANES.DAT.
write_planes:
        mov     al, 01h
        out     6Ah, al
        mov     dx, planes_name
        call    create_file
        mov     [file], ax
        mov     si, plane_segments
        mov     cx, 4
.plane:
        push    cx
        push    ds
        mov     bx, [file]
        mov     ax, [si]
        mov     cx, 8000h
        xor     dx, dx
        mov     ds, ax
        mov     ah, 40h
        int     21h
        pop     ds
        add     si, 2
        pop     cx
        loop    .plane
        mov     bx, [file]
        mov     ah, 3Eh
        int     21h
        ret

; STATUS.TXT := CX bytes at DX.
write_status:
        push    cx
        push    dx
        mov     dx, status_name
        call    create_file
        mov     bx, ax
        pop     dx
        pop     cx
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
        ret

; AX := a new file named at DX; ends the program when it cannot be made.
create_file:
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        jc      .cannot
        ret
.cannot:
        mov     ax, 4C02h
        int     21h

%include "driver.inc"

planes_name     db      "PLANES.DAT", 0
status_name     db      "STATUS.TXT", 0
ok_text         db      "ok", 13, 10
ok_length       equ     $ - ok_text
failed_text     db      "failed "
failed_step     db      "0", 13, 10
failed_length   equ     $ - failed_text
        align   2
plane_segments  dw      0A800h, 0B000h, 0B800h, 0E000h
file            dw      0
step            db      0
        align   2
                times 256 dw 0
stack_top:
