; EATMEM.COM: stays resident with all of the conventional memory it was given but the last
; 160 KB, so that the next program finds little memory.
        org 100h
        cpu 8086

LEAVE_PARAS     equ 160 * 64

        mov ax, [2]                     ; the segment past this program's memory
        mov bx, cs
        sub ax, bx
        sub ax, LEAVE_PARAS
        mov dx, ax
        mov ax, 3100h
        int 21h
